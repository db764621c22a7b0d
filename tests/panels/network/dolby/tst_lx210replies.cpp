// The LX-210's status and metadata replies read into view-models: each reply
// layout, the gates that hold a reply back, and the replies that are refused.
#include "panels/network/dolby/lx210replies.h"

#include <QTest>
#include "common/vokqtest.h"

using namespace Lx210Replies;

namespace tst_lx210replies {

// A panel's worth of tables and reply state.
struct Unit {
    // State kept between replies: first-load flag, bitstream type, SDI status, embed outputs and
    // the acmods last applied to the bsmod tables. Tests read it to see what a reply stored.
    State state;
    // The gates the parsers consult: `pendingWrites`, `fwMajor` and `gainDragging` are set by the
    // tests to hold back or enable parts of a reply.
    Gates gates;
    // Each test builds a fresh `Unit`, so these tables start unapplied; for example, consumer
    // bsmod row 7 is "Reserved" until an AMS reply applies an acmod.
    TDolbyBstFormat bst;
    TDolbyDolbyEComMetaList com;
    TDolbyDolbyEConsumerMetaList consumer;
    TDolbyPCMMetaList pcm;

    // Returns the parser's outcome and fills the caller's view, for tests that must see `Rejected`
    // or `NotMine`.
    Outcome srq(const QString& line, SrqView& v) { return ParseSRQ(line, state, gates, bst, v); }
    // For lines a test expects to be accepted. It only warns on any other outcome and still
    // returns the view, so the test then fails on the view's content.
    SrqView srq(const QString& line)
    {
        SrqView v;
        const Outcome o = srq(line, v);
        if (o != Outcome::Accepted) qWarning() << "not accepted:" << line;
        return v;
    }
};

// Field A of page 1: enable digit, sixteen source pairs, metadata embed and channel.
QString embedField(int enable, int firstSource, int metaEmbed, int metaChannel)
{
    // Builds 35 characters: one hex enable digit, sixteen two-digit hex sources counting up from
    // `firstSource`, then the embed and channel digits. For example, (5, 0x10, 1, 3) gives "5" +
    // "10…1F" + "13".
    QString a = QString::number(enable, 16).toUpper();
    // Width 2 with a '0' fill keeps every source a full pair, and `toUpper` after formatting gives
    // "0A", not "0a".
    for (int i = 0; i < 16; ++i) a += QStringLiteral("%1").arg(firstSource + i, 2, 16, QLatin1Char('0')).toUpper();
    return a + QString::number(metaEmbed) + QString::number(metaChannel);
}

// An AMS reply with every value at a row that has a name.
QString amsLine(int program, int acmod, int bsmod, int xbsie = 1)
{
    // Acmod and bsmod go in as lowercase hex, and the extended-information flag fills field 14.
    // All other fields stay fixed, so the expected names in the AMS tests come from these
    // constants.
    return QStringLiteral("AMS:%1,Main Program,1F,%2,1,%3,1,2,1,1,2,1,5,1,%4,2,3,4,5,6,2,1,0,1,1,0")
        .arg(program)
        .arg(acmod, 0, 16)
        .arg(bsmod, 0, 16)
        .arg(xbsie);
}

class TestLx210Replies : public QObject {
    Q_OBJECT
private slots:
    // Page 0 fields after the page number: video flag, rate, hex standard byte, lamps, source,
    // bitstream type, …, front lock. The rows show the standard's row is byte ÷ 2 and its low bit
    // scales the rate by 1000/1001.
    void videoStandardTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("standard");
        // Hex 13 is row 9 with the low bit set, so 1080i at 60 scaled becomes 59.94. Hex 1A is row
        // 13 with the bit clear, giving whole-rate 1080p/50.
        QTest::newRow("3G 1080i at 1000/1001") << "SRQ:0,1,0,13,F,0,0,0,0,0" << "3G" << "1080i/59.94";
        // SD rate reads "525i/59.94" whether the low bit is 0 or 1, so the bit does not scale SD.
        QTest::newRow("SD flag set is not scaled") << "SRQ:0,1,1,1,F,0,0,0,0,0" << "SD" << "525i/59.94";
        QTest::newRow("SD flag clear") << "SRQ:0,1,1,0,F,0,0,0,0,0" << "SD" << "525i/59.94";
        QTest::newRow("HD PsF at 1000/1001") << "SRQ:0,1,2,1F,F,0,0,0,0,0" << "HD" << "1080pSF/23.98";
        QTest::newRow("HD 1080p/50 whole rate") << "SRQ:0,1,7,1A,F,0,0,0,0,0" << "HD" << "1080p/50";
        QTest::newRow("1080i/50 at 1000/1001") << "SRQ:0,1,2,11,F,0,0,0,0,0" << "HD" << "1080i/49.95";
        QTest::newRow("720p/29.97") << "SRQ:0,1,2,9,F,0,0,0,0,0" << "HD" << "720p/29.97";
        QTest::newRow("last row") << "SRQ:0,1,2,22,F,0,0,0,0,0" << "HD" << "1080p/50";
        // Hex 24 is row 18, one past the last row (hex 22 is row 17), and FF is row 127; both read
        // "UNKNOWN".
        QTest::newRow("row 18 unknown") << "SRQ:0,1,2,24,F,0,0,0,0,0" << "HD" << "UNKNOWN";
        QTest::newRow("row 127 unknown") << "SRQ:0,1,2,FF,F,0,0,0,0,0" << "HD" << "UNKNOWN";
        // With the video flag 0, both texts are "N/A" whatever the rate and standard fields hold.
        QTest::newRow("no video") << "SRQ:0,0,0,13,F,0,0,0,0,0" << "N/A" << "N/A";
    }
    void videoStandardTexts()
    {
        QFETCH(QString, line);
        QFETCH(QString, rate);
        QFETCH(QString, standard);
        Unit u;
        const SrqView v = u.srq(line);
        QCOMPARE(v.page, 0);
        QCOMPARE(v.page0.rateText, rate);
        QCOMPARE(v.page0.standardText, standard);
    }

    // The RF and line mode gain words in dB, 6.02 dB a step; a value that
    // rounds to zero keeps the plus sign.
    void gainWordTexts_data()
    {
        QTest::addColumn<bool>("compression");
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("RF one step up") << true << 0x10 << "+6.02 dB";
        QTest::newRow("RF one step down") << true << 0xF0 << "-6.02 dB";
        QTest::newRow("RF lowest") << true << 0x80 << "-48.16 dB";
        QTest::newRow("RF highest") << true << 0x7F << "+47.88 dB";
        QTest::newRow("RF just below zero") << true << 0x00 << "+0.00 dB";
        QTest::newRow("RF fraction") << true << 0x08 << "+3.52 dB";
        QTest::newRow("line one step up") << false << 0x20 << "+6.02 dB";
        QTest::newRow("line lowest") << false << 0x80 << "-24.08 dB";
        QTest::newRow("line highest") << false << 0x7F << "+23.94 dB";
        QTest::newRow("line zero") << false << 0x00 << "+0.00 dB";
        QTest::newRow("line one step down") << false << 0xE0 << "-6.02 dB";
    }
    void gainWordTexts()
    {
        QFETCH(bool, compression);
        QFETCH(int, word);
        QFETCH(QString, text);
        QCOMPARE(compression ? GainByteToText(quint8(word)) : GainByte5ToText(quint8(word)), text);
    }

    // Lamp digit 5 is binary 0101, so groups 1 and 3 are on; bit 0 is group 1.
    void page0LampsSourceAndLockWithAndWithoutVideo()
    {
        Unit u;
        SrqView v = u.srq(QStringLiteral("SRQ:0,1,2,13,5,3,4,0,0,1"));
        QCOMPARE(v.page0.groupLamps, (std::array<Lamp, 4>{Lamp::On, Lamp::Off, Lamp::On, Lamp::Off}));
        QCOMPARE(v.page0.decoderSource, 3);
        QCOMPARE(v.page0.frontLock, 1);
        QCOMPARE(u.state.sdi, (SdiStatus{true, 2, 9, true, 5}));

        // With video 0, every lamp shows `NoVideo`, yet the source, lock and bitstream type are
        // still read, and type 7 is stored.
        v = u.srq(QStringLiteral("SRQ:0,0,2,13,5,2,7,0,0,0"));
        QCOMPARE(v.page0.groupLamps, (std::array<Lamp, 4>{Lamp::NoVideo, Lamp::NoVideo, Lamp::NoVideo, Lamp::NoVideo}));
        QCOMPARE(v.page0.decoderSource, 2);
        QCOMPARE(v.page0.frontLock, 0);
        QCOMPARE(v.page0.bitstreamText, QStringLiteral("PCM"));
        QCOMPARE(u.state.bitstreamType, 7);
    }

    // While `firstLoad` is set, each Dolby E page-0 reply shows the bitstream pages. A page-5
    // reply ends first load once; after that the pages show only when the type changes (4 to 7),
    // not when it repeats.
    void bitstreamPagesFollowTypeChangesAndEveryFirstLoadReply()
    {
        Unit u;
        const QString dolbyE = QStringLiteral("SRQ:0,1,0,13,F,0,4,0,0,0");
        QVERIFY(u.srq(dolbyE).page0.showBitstreamPages);
        QVERIFY(u.srq(dolbyE).page0.showBitstreamPages);   // first load: every time
        QVERIFY(u.srq(QStringLiteral("SRQ:5,0000000000000000")).page5.endsFirstLoad);
        QVERIFY(!u.state.firstLoad);
        QVERIFY(!u.srq(QStringLiteral("SRQ:5,0000000000000000")).page5.endsFirstLoad);
        QVERIFY(!u.srq(dolbyE).page0.showBitstreamPages);
        const SrqView v = u.srq(QStringLiteral("SRQ:0,1,0,13,F,0,7,0,0,0"));
        QVERIFY(v.page0.showBitstreamPages);
        QCOMPARE(v.page0.bitstreamText, QStringLiteral("PCM"));
        QVERIFY(!u.srq(QStringLiteral("SRQ:0,1,0,13,F,0,7,0,0,0")).page0.showBitstreamPages);
    }

    // The SD 24-bit field is there or not by the count of fields, whatever
    // the firmware version.
    void embedStatusWithAndWithoutSd24Field_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("sd24");
        const QString a1 = embedField(0x5, 0x10, 1, 3), a2 = embedField(0xF, 0x00, 0, 0);
        QTest::newRow("five fields") << QStringLiteral("SRQ:1,%1,9,%2,0").arg(a1, a2) << false;
        QTest::newRow("seven fields, on") << QStringLiteral("SRQ:1,%1,9,1,%2,0,0").arg(a1, a2) << true;
        QTest::newRow("seven fields, off") << QStringLiteral("SRQ:1,%1,9,0,%2,0,0").arg(a1, a2) << false;
    }
    void embedStatusWithAndWithoutSd24Field()
    {
        QFETCH(QString, line);
        QFETCH(bool, sd24);
        Unit u;
        // `fwMajor` is set, but the field count alone picks the layout.
        u.gates.fwMajor = 2;
        const SrqView v = u.srq(line);
        const EmbedOutput& o1 = u.state.embed[0];
        QCOMPARE(o1.groupEnable, quint8(5));
        // Sources are group-major: group 2 channel 3 is index 4 × 1 + 2 = 6, and `embedField`
        // counts up from 0x10, so it holds 0x16.
        QCOMPARE(o1.source[0], 0x10);                 // group 1 channel 1
        QCOMPARE(o1.source[4 * 1 + 2], 0x10 + 6);     // group 2 channel 3
        QCOMPARE(o1.source[15], 0x1F);                // group 4 channel 4
        QVERIFY(o1.metaEmbed);
        QCOMPARE(o1.metaChannel, 3);
        QCOMPARE(o1.groupDelete, quint8(9));
        QCOMPARE(o1.sd24, sd24);
        QCOMPARE(u.state.embed[1].groupEnable, quint8(0xF));
        QCOMPARE(u.state.embed[1].sd24, false);
        // The second output matches a fresh state except for its enable bits.
        QCOMPARE(v.page1.changed, (std::array<bool, 2>{true, true}));
        // The same line again leaves both outputs equal to what is stored, so neither is flagged
        // as changed.
        SrqView again;
        QCOMPARE(u.srq(line, again), Outcome::Accepted);
        QCOMPARE(again.page1.changed, (std::array<bool, 2>{false, false}));
    }

    // Unlike pages 2 and 4, page 1 is stored even with writes pending.
    void embedStatusIsStoredWhileWritesPending()
    {
        Unit u;
        u.gates.pendingWrites = 2;
        // Thirty-five zeros equal `embedField(0, 0, 0, 0)`, so the second output matches a fresh
        // state and is not flagged.
        const QString idle = QStringLiteral("0").repeated(35);   // what a fresh state holds
        const SrqView v = u.srq(QStringLiteral("SRQ:1,%1,0,%2,0").arg(embedField(1, 0, 0, 0), idle));
        QCOMPARE(u.state.embed[0].groupEnable, quint8(1));
        QCOMPARE(v.page1.changed, (std::array<bool, 2>{true, false}));
    }

    // `tagValue[i]` is field i after the page number: field 1 is 1, field 3 is 2, field 18 is 2.
    void decoderControlPage()
    {
        const QString line = QStringLiteral("SRQ:2,0,1,0,2,1,3,4,5,A,0,7,0,1,1,2,1,3,1,2,0,F6");
        Unit u;
        u.gates.fwMajor = 2;
        SrqView v = u.srq(line);
        QVERIFY(!v.page2.ignored);
        QCOMPARE(v.page2.tagValue[1], 1);
        QCOMPARE(v.page2.tagValue[3], 2);
        QCOMPARE(v.page2.tagValue[18], 2);
        QCOMPARE(v.page2.drcText, (std::array<QString, 4>{"0.5", "1.0", "0.0", "0.7"}));
        // Field 19 picks the video-delay item (0 gives item 1, 1 gives item 0, others none), and
        // field 20 is a signed hex byte, so F6 is −10.
        QCOMPARE(v.page2.videoDelayItem, std::optional<int>(1));   // 0 = "Minimum", item 1
        QCOMPARE(v.page2.videoDelayAdjust, std::optional<int>(-10));

        v = u.srq(QStringLiteral("SRQ:2,0,1,0,2,1,3,4,5,A,0,7,0,1,1,2,1,3,1,2,1,0A"));
        QCOMPARE(v.page2.videoDelayItem, std::optional<int>(0));
        QCOMPARE(v.page2.videoDelayAdjust, std::optional<int>(10));
        // Delay code 5 has no item, so the item is empty.
        v = u.srq(QStringLiteral("SRQ:2,0,1,0,2,1,3,4,5,A,0,7,0,1,1,2,1,3,1,2,5,0A"));
        QCOMPARE(v.page2.videoDelayItem, std::nullopt);
        // Without field 20 the adjust is empty, but the item is still read from field 19.
        v = u.srq(QStringLiteral("SRQ:2,0,1,0,2,1,3,4,5,A,0,7,0,1,1,2,1,3,1,2,0"));
        QCOMPARE(v.page2.videoDelayItem, std::optional<int>(1));
        QCOMPARE(v.page2.videoDelayAdjust, std::nullopt);

        // With firmware major 1, neither delay value is offered even though the fields are
        // present.
        u.gates.fwMajor = 1;
        v = u.srq(line);
        QCOMPARE(v.page2.videoDelayItem, std::nullopt);
        QCOMPARE(v.page2.videoDelayAdjust, std::nullopt);

        // A pending write makes the page ignored, and its values stay at the default 0.
        u.gates.pendingWrites = 1;
        v = u.srq(line);
        QVERIFY(v.page2.ignored);
        QCOMPARE(v.page2.tagValue[1], 0);
    }

    // Ten hex pairs give the de-embed sources. Termination hex 25 is binary 100101, read from bit
    // 0 up as 1, 0, 1, 0, 0, 1.
    void externalOutputsPage()
    {
        Unit u;
        const SrqView v = u.srq(QStringLiteral("SRQ:3,000102030A0B0C0D1E1F,25"));
        QCOMPARE(v.page3.deembedSource, (std::array<int, 10>{0, 1, 2, 3, 10, 11, 12, 13, 30, 31}));
        QCOMPARE(v.page3.termination, (std::array<int, 6>{1, 0, 1, 0, 0, 1}));
    }

    // Twenty-six hex gain pairs: text = (value − 0x30) ÷ 2 dB with one decimal, so 0x2D is 45 − 48
    // = −3 half-steps, "-1.5", and 0x60 gives "24.0".
    void levelsPage_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 is unity") << 0x30 << "0.0";
        QTest::newRow("00 is the bottom") << 0x00 << "-24.0";
        QTest::newRow("60 is the top") << 0x60 << "24.0";
        QTest::newRow("half step") << 0x31 << "0.5";
        QTest::newRow("below unity") << 0x2D << "-1.5";
    }
    void levelsPage()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        Unit u;
        QString pairs = QStringLiteral("00").repeated(26);
        // Pair index 9 sits at characters 18–19; the other pairs stay 00, which gives "-24.0".
        pairs.replace(2 * 9, 2, QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')));   // gain 10
        const SrqView v = u.srq(QStringLiteral("SRQ:4,") + pairs);
        QCOMPARE(v.page4.gain[9], value);
        QCOMPARE(v.page4.gainText[9], text);
        QCOMPARE(v.page4.gainText[0], QStringLiteral("-24.0"));
    }

    // Page 4 is held back while a gain is being dragged or a write is pending. An empty `Gates{}`
    // clears every gate, and then the same line is taken.
    void levelsPageWaitsForWritesAndDragging()
    {
        const QString line = QStringLiteral("SRQ:4,") + QStringLiteral("30").repeated(26);
        Unit u;
        u.gates.gainDragging = true;
        QVERIFY(u.srq(line).page4.ignored);
        u.gates = {1, false, 0};
        QVERIFY(u.srq(line).page4.ignored);
        u.gates = {};
        QVERIFY(!u.srq(line).page4.ignored);
    }

    // Each byte is bit 0 polarity, bit 1 action and bits 2–7 source. For example, 0B gives
    // polarity 1, action 1, source 2, and FC gives source 63 with both bits clear.
    void remoteOutputsPage()
    {
        Unit u;
        const SrqView v = u.srq(QStringLiteral("SRQ:5,0B0001020304FC07"));
        QCOMPARE(v.page5.polarity, (std::array<int, 8>{1, 0, 1, 0, 1, 0, 0, 1}));
        QCOMPARE(v.page5.action, (std::array<int, 8>{1, 0, 0, 1, 1, 0, 0, 1}));
        QCOMPARE(v.page5.source, (std::array<int, 8>{2, 0, 0, 0, 0, 1, 63, 1}));
    }

    // Pages other than 0–5, an empty page and an unreadable page number are accepted but leave the
    // view's page outside 0..5 and first load still pending.
    void otherPagesAreAcceptedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("page 6") << "SRQ:6,1,2,3";
        QTest::newRow("empty page") << "SRQ:";
        QTest::newRow("garbled page") << "SRQ:zz,0B";
    }
    void otherPagesAreAcceptedAndChangeNothing()
    {
        QFETCH(QString, line);
        Unit u;
        SrqView v;
        QCOMPARE(u.srq(line, v), Outcome::Accepted);
        QVERIFY(v.page < 0 || v.page > 5);
        QVERIFY(u.state.firstLoad);
    }

    // A strict field that is short, empty or not a number refuses the whole
    // reply: nothing of it reaches the state.
    void garbledStrictFieldsRejectTheReply_data()
    {
        QTest::addColumn<QString>("line");
        const QString a = embedField(1, 0, 0, 0);
        QTest::newRow("page 0 short") << "SRQ:0,1,0,13";
        QTest::newRow("page 0 video not decimal") << "SRQ:0,Y,0,13,F,0,7,0,0,1";
        QTest::newRow("page 0 rate hex") << "SRQ:0,1,A,13,F,0,7,0,0,1";
        QTest::newRow("page 0 standard empty") << "SRQ:0,1,0,,F,0,7,0,0,1";
        QTest::newRow("page 1 six fields") << QStringLiteral("SRQ:1,%1,0,0,%1,0").arg(a);
        QTest::newRow("page 1 eight fields") << QStringLiteral("SRQ:1,%1,0,0,%1,0,0,0").arg(a);
        // Field A cut to 34 characters, or with a 'G' at character 20, fails the strict hex read.
        QTest::newRow("page 1 field A short") << QStringLiteral("SRQ:1,%1,0,%2,0").arg(a, a.left(34));
        QTest::newRow("page 1 field A not hex")
            << QStringLiteral("SRQ:1,%1,0,%2,0").arg(a, QString(a).replace(20, 1, "G"));
        QTest::newRow("page 1 delete field empty") << QStringLiteral("SRQ:1,%1,,%1,0").arg(a);
        QTest::newRow("page 1 SD 24-bit field garbled") << QStringLiteral("SRQ:1,%1,0,-,%1,0,0").arg(a);
        QTest::newRow("page 3 pairs short") << "SRQ:3,000102030A0B0C0D1E,3F";
        QTest::newRow("page 3 no termination") << "SRQ:3,000102030A0B0C0D1E1F";
        QTest::newRow("page 4 pairs short") << QStringLiteral("SRQ:4,") + QStringLiteral("30").repeated(25) + "3";
        // "-1" would convert as a number, but a signed pair is still refused.
        QTest::newRow("page 4 signed pair") << QStringLiteral("SRQ:4,-1") + QStringLiteral("30").repeated(25);
        QTest::newRow("page 5 short") << "SRQ:5,0B0B";
        // The last pair " 0" holds a space and is refused like a short pair.
        QTest::newRow("page 5 blank pair") << "SRQ:5,0B0B0B0B0B0B0B 0";
    }
    void garbledStrictFieldsRejectTheReply()
    {
        QFETCH(QString, line);
        Unit u;
        SrqView v;
        v.page = 42;
        QCOMPARE(u.srq(line, v), Outcome::Rejected);
        QCOMPARE(v.page, 42);
        QVERIFY(u.state.firstLoad);
        QCOMPARE(u.state.bitstreamType, 0);
        QCOMPARE(u.state.sdi, SdiStatus{});
        QCOMPARE(u.state.embed[0], EmbedOutput{});
    }

    // Each parser takes only its own word followed by a colon: "SRQ0" lacks the colon, and "PMS"
    // is not "PMR".
    void otherWordsAreNotTaken()
    {
        Unit u;
        SrqView s;
        CmsView c;
        AmsView a;
        DmsView d;
        PmrView p;
        QCOMPARE(u.srq(QStringLiteral("CMS:1,2"), s), Outcome::NotMine);
        QCOMPARE(u.srq(QStringLiteral("SRQ0,1"), s), Outcome::NotMine);
        QCOMPARE(ParseCMS(QStringLiteral("SRQ:0"), u.state, u.com, c), Outcome::NotMine);
        QCOMPARE(ParseAMS(QStringLiteral("DMS:0"), u.state, u.consumer, a), Outcome::NotMine);
        QCOMPARE(ParseDMS(QStringLiteral("AMS:0"), u.state, u.consumer, d), Outcome::NotMine);
        QCOMPARE(ParsePMR(QStringLiteral("PMS:0"), u.state, u.gates, u.pcm, p), Outcome::NotMine);
    }

    // Program config hex B is 11, "5.1". Under bitstream type 5 the channel names come from the
    // program config, so slot 6 is "None". `rebuildSources` is set only when `pgmCfg` changes, and
    // hex 18 (24) reads "N/A".
    void commonMetadataRelabelsOnProgramChange()
    {
        Unit u;
        u.state.bitstreamType = 5;
        CmsView v;
        QCOMPARE(ParseCMS(QStringLiteral("CMS:B,3"), u.state, u.com, v), Outcome::Accepted);
        QCOMPARE(v.labels.value("lblprogcfg").text, QStringLiteral("5.1"));
        QCOMPARE(v.labels.value("lblframerate").text, QStringLiteral("25 fps"));
        QCOMPARE(v.labels.value("lblbitdepth").text, QStringLiteral("20 bit"));
        QVERIFY(v.rebuildSources);
        QCOMPARE(u.state.pgmCfg, 11);
        QCOMPARE(DecoderChannelNames(u.state).at(6), QStringLiteral("None"));
        QCOMPARE(ParseCMS(QStringLiteral("CMS:B,3"), u.state, u.com, v), Outcome::Accepted);
        QVERIFY(!v.rebuildSources);
        QCOMPARE(ParseCMS(QStringLiteral("CMS:18,9"), u.state, u.com, v), Outcome::Accepted);
        QCOMPARE(v.labels.value("lblprogcfg").text, QStringLiteral("N/A"));
        QVERIFY(v.rebuildSources);
    }

    // Codes without a row name the decoder channels "None" rather than
    // reading outside a table.
    void decoderChannelNames_data()
    {
        QTest::addColumn<int>("bitstream");
        QTest::addColumn<int>("pgmCfg");
        QTest::addColumn<int>("acmod");
        QTest::addColumn<bool>("lfe");
        QTest::addColumn<QStringList>("names");
        const QStringList none(8, QStringLiteral("None"));
        QTest::newRow("Dolby E 5.1 + 2") << 4 << 0 << 0 << false
                                         << QStringList{"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.",
                                                        "1 Right Surr.", "2 Left", "2 Right"};
        QTest::newRow("Dolby E N/A") << 6 << 24 << 0 << false << none;
        QTest::newRow("Dolby E garbled") << 4 << -1 << 0 << false << none;
        QTest::newRow("Dolby Digital 3/2 with LFE")
            << 0 << 0 << 7 << true
            << QStringList{"Left", "Right", "Center", "LFE", "Left Surr.", "Right Surr.", "None", "None"};
        QTest::newRow("acmod 8") << 3 << 0 << 8 << true << none;
        QTest::newRow("acmod garbled") << 0 << 0 << -1 << false << none;
        QTest::newRow("PCM") << 7 << 99 << 99 << true
                             << QStringList{"Left", "Right", "None", "None", "None", "None", "None", "None"};
        QTest::newRow("bitstream garbled") << -1 << 0 << 0 << false << none;
    }
    void decoderChannelNames()
    {
        QFETCH(int, bitstream);
        QFETCH(int, pgmCfg);
        QFETCH(int, acmod);
        QFETCH(bool, lfe);
        QFETCH(QStringList, names);
        State s;
        s.bitstreamType = bitstream;
        s.pgmCfg = pgmCfg;
        s.acmod = acmod;
        s.lfeOn = lfe;
        QCOMPARE(DecoderChannelNames(s), names);
    }

    // Which values each Dolby E program shows: program 1 all, program 2 all
    // but the p<1 ones, programs 3 on none of the gated ones.
    void programMetadataHidesValuesByProgram_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("below2");
        QTest::addColumn<bool>("below1");
        QTest::newRow("program 1") << 0 << "Program 1 AC-3 Metadata" << true << true;
        QTest::newRow("program 2") << 1 << "Program 2 AC-3 Metadata" << true << false;
        QTest::newRow("program 3") << 2 << "Program 3 AC-3 Metadata" << false << false;
        QTest::newRow("program 8") << 7 << "Program 8 AC-3 Metadata" << false << false;
    }
    void programMetadataHidesValuesByProgram()
    {
        QFETCH(int, program);
        QFETCH(QString, caption);
        QFETCH(bool, below2);
        QFETCH(bool, below1);
        Unit u;
        AmsView v;
        QCOMPARE(ParseAMS(amsLine(program, 7, 0), u.state, u.consumer, v), Outcome::Accepted);
        QCOMPARE(v.groupCaption, caption);
        const QMap<QString, QString> below2Names{{"lblcmix", "-4.5 dB"},          {"lblsmix", "-6.0 dB"},
                                                 {"lblltrtcmixlev", "-1.5 dB"}, {"lblltrtsurmixlev", "-3.0 dB"},
                                                 {"lbllorocmixlev", "-4.5 dB"}, {"lbllorosurmixlev", "-6.0 dB"}};
        const QMap<QString, QString> below1Names{{"lbldmixmod", "Lo/Ro"},  {"lbldsurexmod", "Dolby Surround EX"},
                                                 {"lbllfelpfon", "Enabled"}, {"lblsur90on", "Enabled"},
                                                 {"lblsuratton", "Disabled"}};
        for (auto it = below2Names.cbegin(); it != below2Names.cend(); ++it)
            QCOMPARE(v.labels.value(it.key()), (MetaLabel{below2 ? it.value() : QString(), below2}));
        for (auto it = below1Names.cbegin(); it != below1Names.cend(); ++it)
            QCOMPARE(v.labels.value(it.key()), (MetaLabel{below1 ? it.value() : QString(), below1}));
        // Never gated.
        QCOMPARE(v.labels.value("lblDesc"), MetaLabel{"Main Program"});
        QCOMPARE(v.labels.value("lbldnorm"), MetaLabel{"-31 dB"});
        QCOMPARE(v.labels.value("lblcmod"), MetaLabel{"3/2 (L,C,R,SL,SR)"});
        QCOMPARE(v.labels.value("lblmixlevel"), MetaLabel{"85 dB"});
        QCOMPARE(v.labels.value("lblroomtype"), MetaLabel{"Large Room"});
        QCOMPARE(v.labels.value("lblhpfon"), MetaLabel{"Enabled"});
        QCOMPARE(v.labels.value("lblbwlpfon"), MetaLabel{"Disabled"});
    }

    // With the extended flag 0, the six extended labels read "N/A", while labels read from later
    // fields keep their names.
    void programMetadataWithoutExtendedInformation()
    {
        Unit u;
        AmsView v;
        QCOMPARE(ParseAMS(amsLine(0, 2, 0, 0), u.state, u.consumer, v), Outcome::Accepted);
        for (const char* n : {"lbldmixmod", "lblltrtcmixlev", "lblltrtsurmixlev", "lbllorocmixlev",
                              "lbllorosurmixlev", "lbldsurexmod"})
            QCOMPARE(v.labels.value(n), MetaLabel{"N/A"});
        QCOMPARE(v.labels.value("lblhpfon"), MetaLabel{"Enabled"});   // fields 16..21 still skipped
    }

    // Row 7 of each bitstream-mode table follows the acmod of its own reply:
    // AMS the program list's, PMR the PCM list's; DMS touches neither.
    void eachBitstreamModeTableKeepsItsOwnAcmod()
    {
        // An AMS reply applies its own acmod to the consumer bsmod table before naming bsmod 7:
        // acmod 2 gives "Karaoke", acmod 1 gives "Voice Over". The PCM table stays "Reserved".
        Unit u;
        AmsView a;
        QCOMPARE(ParseAMS(amsLine(0, 2, 7), u.state, u.consumer, a), Outcome::Accepted);
        QCOMPARE(a.labels.value("lblbsmod").text, QStringLiteral("Karaoke"));
        QCOMPARE(ParseAMS(amsLine(0, 1, 7), u.state, u.consumer, a), Outcome::Accepted);
        QCOMPARE(a.labels.value("lblbsmod").text, QStringLiteral("Voice Over"));
        QCOMPARE(u.pcm.bsmod.NameOf(7), QStringLiteral("Reserved"));

        PmrView p;
        // PMR's first field is its acmod. A new acmod refills the item list and a repeated one
        // leaves it unset, while the consumer table keeps what AMS applied.
        QCOMPARE(ParsePMR(QStringLiteral("PMR:1,7,0,0,0,0,0,0,0,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QVERIFY(p.bsmodItems);
        QCOMPARE(p.bsmodItems->value(7), QStringLiteral("Voice Over"));
        QCOMPARE(ParsePMR(QStringLiteral("PMR:1,7,0,0,0,0,0,0,0,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QVERIFY(!p.bsmodItems);   // same acmod: the list is not refilled
        QCOMPARE(ParsePMR(QStringLiteral("PMR:3,7,0,0,0,0,0,0,0,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QCOMPARE(p.bsmodItems->value(7), QStringLiteral("Karaoke"));
        QCOMPARE(u.consumer.bsmod.NameOf(7), QStringLiteral("Voice Over"));

        DmsView d;
        // DMS names bsmod 7 with the table as AMS left it (acmod 1) even though its own acmod is
        // 7, and `consumerBsmodAcmod` stays 1.
        QCOMPARE(ParseDMS(QStringLiteral("DMS:0,1,7,0,7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"), u.state, u.consumer, d),
                 Outcome::Accepted);
        QCOMPARE(d.labels.value("lblbsmod").text, QStringLiteral("Voice Over"));
        QCOMPARE(u.state.consumerBsmodAcmod, quint8(1));
    }

    // The ten PMR fields come back as read. Field 5 at 1 shows the API group and at 0 hides it.
    void pcmMetadata()
    {
        Unit u;
        PmrView p;
        QCOMPARE(ParsePMR(QStringLiteral("PMR:2,1,3,4,2,1,5,2,1,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QCOMPARE(p.value, (std::array<int, 10>{2, 1, 3, 4, 2, 1, 5, 2, 1, 0}));
        QVERIFY(p.showApiGroup);
        QCOMPARE(ParsePMR(QStringLiteral("PMR:2,1,3,4,2,0,5,2,1,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QVERIFY(!p.showApiGroup);

        // With a write pending, the reply is ignored, so its acmod 7 is not applied and
        // `pcmBsmodAcmod` keeps the earlier 2.
        u.gates.pendingWrites = 1;
        QCOMPARE(ParsePMR(QStringLiteral("PMR:7,1,3,4,2,1,5,2,1,0"), u.state, u.gates, u.pcm, p), Outcome::Accepted);
        QVERIFY(p.ignored);
        QCOMPARE(u.state.pcmBsmodAcmod, quint8(2));
    }

    // DMS carries mixing level and room type only when its production
    // information flag is set; the extended flag follows right after.
    void digitalMetadataLayouts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("mixlevel");
        QTest::addColumn<QString>("dmixmod");
        QTest::addColumn<QString>("compr");
        QTest::addColumn<QString>("dynrng");
        QTest::addColumn<int>("comprWord");
        QTest::addColumn<int>("dynrngWord");
        //                                    rate dn ac lf bs dy co cm sm ds ap [ml rt] xb d1..d6 cp dp
        QTest::newRow("production info")
            << "DMS:12,1F,7,1,0,1,2,1,1,2,1,5,1,1,2,3,4,5,6,2,0,0" << "85 dB" << "Lo/Ro" << "Film, Light"
            << "Film, Standard" << -1 << -1;
        QTest::newRow("no production info") << "DMS:12,1F,7,1,0,1,2,1,1,2,0,1,2,3,4,5,6,2,0,0"
                                            << "N/A" << "Lo/Ro" << "Film, Light" << "Film, Standard" << -1 << -1;
        QTest::newRow("no extended info") << "DMS:12,1F,7,1,0,1,2,1,1,2,0,0,2,3,4,5,6,2,0,0"
                                          << "N/A" << "N/A" << "Film, Light" << "Film, Standard" << -1 << -1;
        // With the last two flags set, the compression and dynamic-range texts are empty, and the
        // raw words (0x2E and 0xF3) are handed back instead.
        QTest::newRow("gain words") << "DMS:12,1F,7,1,0,1F3,2E,1,1,2,0,1,2,3,4,5,6,2,1,1"
                                    << "N/A" << "Lo/Ro" << "" << "" << 0x2E << 0xF3;
    }
    void digitalMetadataLayouts()
    {
        QFETCH(QString, line);
        QFETCH(QString, mixlevel);
        QFETCH(QString, dmixmod);
        QFETCH(QString, compr);
        QFETCH(QString, dynrng);
        QFETCH(int, comprWord);
        QFETCH(int, dynrngWord);
        Unit u;
        DmsView v;
        QCOMPARE(ParseDMS(line, u.state, u.consumer, v), Outcome::Accepted);
        QCOMPARE(v.groupCaption, QStringLiteral("AC-3 Metadata"));
        QCOMPARE(v.labels.value("lblfscod").text, QStringLiteral("640 kbps"));
        QCOMPARE(v.labels.value("lblcmod").text, QStringLiteral("3/2 (L,C,R,SL,SR)"));
        QCOMPARE(v.labels.value("lblmixlevel").text, mixlevel);
        QCOMPARE(v.labels.value("lbldmixmod").text, dmixmod);
        QCOMPARE(v.labels.value("lbldsurexmod").text,
                 dmixmod == "N/A" ? QStringLiteral("N/A") : QStringLiteral("Dolby Surround EX"));
        QCOMPARE(v.labels.value("lblcompr1").text, compr);
        QCOMPARE(v.labels.value("lbldynrng1").text, dynrng);
        QCOMPARE(v.comprWord ? int(*v.comprWord) : -1, comprWord);
        QCOMPARE(v.dynrngWord ? int(*v.dynrngWord) : -1, dynrngWord);
    }

    // Sources are rebuilt only when acmod or LFE changes. (0, 0) matches a fresh state and so does
    // not rebuild. LFE 2 counts as on, so a later 1 changes nothing.
    void digitalMetadataRebuildsSourcesOnAcmodOrLfe()
    {
        Unit u;
        DmsView v;
        const auto dms = [&](int acmod, int lfe) {
            const QString line = QStringLiteral("DMS:0,1,%1,%2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").arg(acmod).arg(lfe);
            const Outcome o = ParseDMS(line, u.state, u.consumer, v);
            return o == Outcome::Accepted && v.rebuildSources;
        };
        QVERIFY(!dms(0, 0));
        QVERIFY(dms(7, 0));
        QVERIFY(!dms(7, 0));
        QVERIFY(dms(7, 2));
        QVERIFY(u.state.lfeOn);
        QVERIFY(!dms(7, 1));
    }

    // Each line breaks one strict field: a hex digit in the decimal program, a missing program,
    // too few fields, or an unreadable extended flag.
    void garbledMetadataRejectsTheReply_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("AMS program not decimal") << QString(amsLine(0, 2, 7)).replace(4, 1, "A");
        QTest::newRow("AMS program empty") << QString(amsLine(0, 2, 7)).remove(4, 1);
        QTest::newRow("AMS short") << "AMS:0,Main,1F,2,1,7";
        QTest::newRow("AMS extended flag garbled") << amsLine(0, 2, 7).replace(",1,5,1,1,", ",1,5,1,x,");
        QTest::newRow("DMS short") << "DMS:12,1F,7,1,0,1,2,1,1,2,1,5,1";
        QTest::newRow("DMS extended flag garbled") << "DMS:12,1F,7,1,0,1,2,1,1,2,0,?,2,3,4,5,6,2,0,0";
    }
    void garbledMetadataRejectsTheReply()
    {
        QFETCH(QString, line);
        Unit u;
        // Acmod 3 is preset so the test can see that a refused reply neither overwrote it nor
        // applied an acmod to the bsmod table, whose row 7 stays "Reserved".
        u.state.acmod = 3;
        AmsView a;
        DmsView d;
        d.groupCaption = a.groupCaption = QStringLiteral("untouched");
        const Outcome o = line.startsWith("AMS") ? ParseAMS(line, u.state, u.consumer, a)
                                                 : ParseDMS(line, u.state, u.consumer, d);
        QCOMPARE(o, Outcome::Rejected);
        QCOMPARE(a.groupCaption, QStringLiteral("untouched"));
        QCOMPARE(d.groupCaption, QStringLiteral("untouched"));
        QCOMPARE(u.state.consumerBsmodAcmod, quint8(0));
        QCOMPARE(u.consumer.bsmod.NameOf(7), QStringLiteral("Reserved"));
        QCOMPARE(u.state.acmod, 3);
    }
};

VOK_TEST_MAIN(TestLx210Replies)
} // namespace tst_lx210replies

#include "tst_lx210replies.moc"

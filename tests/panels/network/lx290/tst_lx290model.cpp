// The LX-290 family's tables: models and their lookup, the firmware version
// number and its gates, the video standards with their texts and delay
// ranges, the routing bytes and the gain words.
#include "panels/network/lx290/lx290model.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_lx290model {

// Checks the LX-290 family's lookup functions with table-driven Qt tests: model lookup by name,
// version parsing and its login gate, video standard texts, delay ranges and their conversion,
// route bytes and gain words. Each _data method fills the rows that its namesake fetches one at a
// time and compares with what the Lx290 functions return.
class TestLx290Model : public QObject {
    Q_OBJECT
private slots:
    void models_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("embed");
        QTest::addColumn<int>("deembed");
        QTest::addColumn<bool>("digital");
        QTest::newRow("LX-264") << "LX-264" << 1 << 1 << true;
        QTest::newRow("lower case") << "lx-260" << 4 << 4 << true;
        QTest::newRow("LX-250") << "LX-250" << 1 << 1 << false;
        QTest::newRow("LX-244") << "LX-244" << 0 << 1 << false;
        QTest::newRow("LX-230") << "LX-230" << 2 << 0 << false;
        QTest::newRow("base board") << "LX-290" << 0 << 0 << false;
        QTest::newRow("unknown") << "LX-291" << -1 << -1 << false;
        // Case is ignored (the lower-case row) but blanks are not trimmed, so a trailing blank
        // finds no model.
        QTest::newRow("trailing blank") << "LX-264 " << -1 << -1 << false;
    }
    void models()
    {
        QFETCH(QString, uid);
        QFETCH(int, embed);
        QFETCH(int, deembed);
        QFETCH(bool, digital);
        const Lx290::Model* m = Lx290::FindModel(uid);
        // A negative embed count marks a row whose name must find no model; its other columns are
        // then unused.
        if (embed < 0) {
            QVERIFY(!m);
            return;
        }
        QVERIFY(m);
        QCOMPARE(m->embedBanks, embed);
        QCOMPARE(m->deembedBanks, deembed);
        QCOMPARE(m->digitalIO, digital);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("number");
        QTest::addColumn<bool>("login");
        // The parts are weighted 10000, 1000 and 1: "2.1.0" gives 2*10000 + 1*1000 + 0 = 21000. A
        // hex build part counts too: "A" reads 10, so "1.5.A" gives 15010.
        QTest::newRow("2.1.0") << "2.1.0" << 21000u << true;
        QTest::newRow("2.0.4") << "2.0.4" << 20004u << true;
        QTest::newRow("hex build") << "1.5.A" << 15010u << false;
        QTest::newRow("0.3.0") << "0.3.0" << 3000u << true;
        QTest::newRow("0.2.9") << "0.2.9" << 2009u << false;
        // An unreadable part reads 0: it passes no gate by accident.
        QTest::newRow("unreadable minor") << "1.x.2" << 10002u << false;
        QTest::newRow("missing parts") << "3" << 30000u << true;
    }
    void versions()
    {
        QFETCH(QString, text);
        QFETCH(uint, number);
        QFETCH(bool, login);
        const Lx290::Version v = Lx290::ParseVersion(text);
        QCOMPARE(v.number(), number);
        // The login column does not follow the number alone: 1.5.A (15010) fails while 0.3.0
        // (3000) passes.
        QCOMPARE(Lx290::LoginCapable(v), login);
    }

    void standards_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("1080i/59.94") << 0x13 << 2 << "1080i/59.94";
        QTest::newRow("720p/50") << 10 << 2 << "720p/50";
        QTest::newRow("1080pSF/23.98") << 31 << 2 << "1080pSF/23.98";
        QTest::newRow("SD keeps its rate") << 1 << 1 << "525i/59.94";
        QTest::newRow("625i/50") << 2 << 1 << "625i/50";
        // A code past the table and an unreadable -1 both give UNKNOWN, whatever the rate.
        QTest::newRow("row 18") << 36 << 0 << "UNKNOWN";
        QTest::newRow("unreadable") << -1 << 0 << "UNKNOWN";
    }
    void standards()
    {
        QFETCH(int, code);
        QFETCH(int, rate);
        QFETCH(QString, text);
        QCOMPARE(Lx290::StandardText(code, rate), text);
    }

    void delayRanges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("lines");
        QTest::newRow("row 0") << 0 << 55 << 29330;
        QTest::newRow("row 9") << 9 << 20 << 22878;
        QTest::newRow("row 13") << 13 << 16 << 19065;
        QTest::newRow("none before SRQ") << -1 << -1 << -1;
        QTest::newRow("none past table") << 18 << -1 << -1;
    }
    void delayRanges()
    {
        QFETCH(int, row);
        QFETCH(int, frames);
        QFETCH(int, lines);
        const auto range = Lx290::DelayRangeAt(row);
        // A row with no delay range also makes ConvertDelay give no value, in both the before-SRQ
        // (-1) and past-table cases.
        if (frames < 0) {
            QVERIFY(!range);
            QVERIFY(!Lx290::ConvertDelay(10, 1, row));
            return;
        }
        QVERIFY(range);
        QCOMPARE(range->frames, frames);
        QCOMPARE(range->lines, lines);
    }

    void delayConversion()
    {
        // 10 frames at 1125 lines per frame, and back; held to the range.
        QCOMPARE(Lx290::ConvertDelay(10, 1, 9), std::optional<int>(11250));
        QCOMPARE(Lx290::ConvertDelay(11250, 0, 9), std::optional<int>(10));
        // 30 frames would be 33750 lines, above row 9's 22878, so the result is held to 22878.
        QCOMPARE(Lx290::ConvertDelay(30, 1, 9), std::optional<int>(22878));
        // 1124 lines is short of one 1125-line frame and gives 0 frames.
        QCOMPARE(Lx290::ConvertDelay(1124, 0, 9), std::optional<int>(0));
    }

    void routesAndGains()
    {
        // 0xB7 is 1011 0111 in binary: the top bit enables, bits 4 to 6 give group 3, the low four
        // bits give channel 7.
        const Lx290::Route r = Lx290::DecodeRoute(0xB7);
        QVERIFY(r.enabled);
        QCOMPARE(r.group, 3);
        QCOMPARE(r.channel, 7);
        // An unreadable field: enabled, group 7, channel 15 (no list item).
        const Lx290::Route bad = Lx290::DecodeRoute(-1);
        QVERIFY(bad.enabled);
        // With every bit set, group 7 and channel 15 give 7*4 + 15 = 43.
        QCOMPARE(bad.group * 4 + bad.channel, 43);
        // Only the low byte is kept: 0x103 decodes as byte 3.
        QCOMPARE(Lx290::DecodeRoute(0x103).byte, 3);
        // Each step is 0.5 dB around 48: 0 gives (0 - 48) / 2 = -24.0 and 60 gives 6.0.
        QCOMPARE(Lx290::GainText(48), QString("0.0"));
        QCOMPARE(Lx290::GainText(0), QString("-24.0"));
        QCOMPARE(Lx290::GainText(60), QString("6.0"));
        // Indexes from 16 upward are outputs (OPG), lower ones inputs (IPG). Within each sixteen,
        // index / 4 and index % 4 give the two fields: 6 gives 1,2 and 31 gives 3,3.
        QCOMPARE(Lx290::GainCommand(16, 40), QString("OPG:0,0,40"));
        QCOMPARE(Lx290::GainCommand(6, 96), QString("IPG:1,2,96"));
        QCOMPARE(Lx290::GainCommand(31, 0), QString("OPG:3,3,0"));
    }
};

VOK_TEST_MAIN(TestLx290Model)
} // namespace tst_lx290model

#include "tst_lx290model.moc"

// The mixer panel's rules without a window: the surface mirror from the
// status replies (glyph pairs, fader places, lamps, blinking), the command
// lines of the surface gestures, the popup that a reply fills, the device
// file's aliases and names, the head-release rule and the load watchdog.
#include "panels/k2mixer/k2commands.h"
#include "panels/k2mixer/k2glyphs.h"
#include "panels/k2mixer/k2status.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_k2status {

using namespace k2;

namespace {

// A status reply with the given columns ("41=1,39=1"); every other column "0".
QString status1(const QString& columns)
{
    // The reply is 197 characters of '0'; columns count from 1 at the first character of the whole
    // reply, prefix included, so "41=1" writes '1' at index 40 and columns 1 to 6 would overwrite
    // the "SRQ:1," prefix.
    QString s(197, QLatin1Char('0'));
    s.replace(0, 6, QStringLiteral("SRQ:1,"));
    for (const QString& kv : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int col = kv.section(QLatin1Char('='), 0, 0).toInt();
        // Only the first character after '=' is written, so "103=2" puts the digit '2' into column
        // 103.
        s[col - 1] = kv.section(QLatin1Char('='), 1).at(0);
    }
    return s;
}

// Sums up one strip (numbered from 1) as glyph pair indexes and channel fields in one line, so
// each data row can state its whole expected look as a single string; blink=1 means the 1-based
// strip number is in BlinkList.
QString describe(const K2Surface& s, int strip)
{
    const int k = strip - 1;
    const CChannel& c = s.Channel[k];
    return QStringLiteral("on=%1 pfl=%2 sel=%3 is=%4 onState=%5 pflOn=%6 locked=%7 blink=%8")
        .arg(s.OnPair[k])
        .arg(s.PflPair[k])
        .arg(s.SelPair[k])
        .arg(c.InputSelect)
        .arg(c.OnState)
        .arg(c.PflOn)
        .arg(c.StripLocked)
        .arg(s.BlinkList.contains(strip) ? 1 : 0);
}

// Writes each row as caption|tick|set line|query line and joins the rows with "; ", using
// PopupItemCaption(item) when the row has no caption of its own.
QString describe(const PopupFill& fill)
{
    QStringList rows;
    for (const PopupRow& r : fill.rows)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(r.caption.isEmpty() ? PopupItemCaption(r.item) : r.caption)
                    .arg(r.ticked ? "x" : "-")
                    .arg(r.setLine, r.queryLine);
    return rows.join(QStringLiteral("; "));
}

// Builds a CChannel for strip n with the given fields narrowed to quint8, all zero by default, and
// the Id that StripId gives for n.
CChannel strip(int n, int onState = 0, int inputSelect = 0, int pfl = 0, int locked = 0, int fader = 0)
{
    CChannel c;
    c.Id = StripId(n);
    c.OnState = quint8(onState);
    c.InputSelect = quint8(inputSelect);
    c.PflOn = quint8(pfl);
    c.StripLocked = quint8(locked);
    c.FaderState = fader;
    return c;
}

} // namespace

class TestK2Status : public QObject {
    Q_OBJECT
private slots:
    void stripsFromStatus_data();
    void stripsFromStatus();
    void faderPlace_data();
    void faderPlace();
    void globalButtonsAndLamps();
    void blinkSequences_data();
    void blinkSequences();
    void systemStatusAndFirmware();
    void stripCommands_data();
    void stripCommands();
    void globalCommands_data();
    void globalCommands();
    void faderDrag_data();
    void faderDrag();
    void popupRequests();
    void popupFills_data();
    void popupFills();
    void aliasesAndDeviceFileNames_data();
    void aliasesAndDeviceFileNames();
    void headRelease();
    void loadWatchdogGivesUpAtTheThirdRound();
    void glyphTable();
};

// Each row names the columns set to a non-zero digit, the strip to inspect and the describe() text
// expected after decoding.
void TestK2Status::stripsFromStatus_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("expected");
    // An all-zero reply gives strip 1 the unlit pictures on=58, pfl=20, sel=48.
    QTest::newRow("nothing on") << "" << 1 << "on=58 pfl=20 sel=48 is=0 onState=0 pflOn=0 locked=0 blink=0";
    // Column 39 chooses between the two lit On pictures of strip 1: 54 with it set, 56 without it.
    QTest::newRow("first input on, fader up") << "39=1,41=1" << 1
                                              << "on=54 pfl=20 sel=48 is=0 onState=1 pflOn=0 locked=0 blink=0";
    QTest::newRow("first input on, fader down") << "41=1" << 1
                                                << "on=56 pfl=20 sel=48 is=0 onState=1 pflOn=0 locked=0 blink=0";
    // Strip 5 reads the columns 20 further on than strip 1 (59 and 61 instead of 39 and 41), five
    // columns a strip, and uses its own pictures 82 and 40.
    QTest::newRow("strip 5 on, fader up") << "59=1,61=1" << 5
                                          << "on=82 pfl=18 sel=52 is=0 onState=1 pflOn=0 locked=0 blink=0";
    QTest::newRow("strip 5 on, fader down") << "61=1" << 5
                                            << "on=40 pfl=18 sel=52 is=0 onState=1 pflOn=0 locked=0 blink=0";
    // Column 8 is strip 2's select digit, so is=1, and the On state then comes from column 47
    // instead of strip 1's pattern.
    QTest::newRow("second input selected and on") << "8=1,47=1" << 2
                                                   << "on=56 pfl=20 sel=46 is=1 onState=1 pflOn=0 locked=0 blink=0";
    // Select digit 2 in column 9 gives is=2, and the On state is read from column 52, the same
    // column as the second input.
    QTest::newRow("strip 3 third input counts as the second")
        << "9=2,52=1" << 3 << "on=56 pfl=20 sel=44 is=2 onState=1 pflOn=0 locked=0 blink=0";
    // An unknown select digit clears both is and onState, even though column 51 is set.
    QTest::newRow("strip 3 select digit 5 shows state 0")
        << "9=5,51=1" << 3 << "on=58 pfl=20 sel=48 is=0 onState=0 pflOn=0 locked=0 blink=0";
    // The second input's On column is ignored while the select column says the first input.
    QTest::newRow("second input on but first selected") << "47=1" << 2
                                                        << "on=58 pfl=20 sel=48 is=0 onState=0 pflOn=0 locked=0 blink=0";
    // Telco A without telco B (column 119) keeps onState=1 but shows the unlit picture and puts
    // the strip in BlinkList.
    QTest::newRow("telco A alone: blinks") << "41=1,117=1" << 1
                                           << "on=58 pfl=20 sel=48 is=0 onState=1 pflOn=0 locked=0 blink=1";
    QTest::newRow("telco A and B: steady") << "41=1,117=1,119=1" << 1
                                           << "on=56 pfl=20 sel=48 is=0 onState=1 pflOn=0 locked=0 blink=0";
    QTest::newRow("second input telco A alone (strip 2)") << "8=1,47=1,122=1" << 2
                                                          << "on=58 pfl=20 sel=46 is=1 onState=1 pflOn=0 locked=0 blink=1";
    // Select digits sit in column 6 plus the strip number, as columns 11, 12 and 16 for strips 5,
    // 6 and 10 show; the glyph numbers differ from strip to strip.
    QTest::newRow("select lit: strip 5") << "11=1" << 5 << "on=42 pfl=18 sel=50 is=1 onState=0 pflOn=0 locked=0 blink=0";
    QTest::newRow("select lit: strip 6") << "12=1" << 6 << "on=58 pfl=18 sel=36 is=1 onState=0 pflOn=0 locked=0 blink=0";
    QTest::newRow("select lit: strip 10") << "16=1" << 10 << "on=58 pfl=20 sel=32 is=1 onState=0 pflOn=0 locked=0 blink=0";
    QTest::newRow("PFL strip 1") << "18=1" << 1 << "on=58 pfl=14 sel=48 is=0 onState=0 pflOn=1 locked=0 blink=0";
    QTest::newRow("PFL strip 6 steady") << "28=1" << 6 << "on=58 pfl=16 sel=38 is=0 onState=0 pflOn=1 locked=0 blink=0";
    QTest::newRow("PFL strip 10 (id A)") << "36=1" << 10 << "on=58 pfl=14 sel=34 is=0 onState=0 pflOn=1 locked=0 blink=0";
    QTest::newRow("strip locked") << "75=1" << 8 << "on=58 pfl=20 sel=34 is=0 onState=0 pflOn=0 locked=1 blink=0";
    // Any non-digit character reads as 0, so neither the On nor the PFL column counts as set.
    QTest::newRow("a letter counts as 0") << "41=x,18=A" << 1
                                          << "on=58 pfl=20 sel=48 is=0 onState=0 pflOn=0 locked=0 blink=0";
}

void TestK2Status::stripsFromStatus()
{
    QFETCH(QString, columns);
    QFETCH(int, strip);
    QFETCH(QString, expected);
    K2Surface s;
    // DecodeStatus1 accepts a reply that starts with "SRQ:1," and returns true.
    QVERIFY(s.DecodeStatus1(status1(columns)));
    QCOMPARE(describe(s, strip), expected);
    // Not a status reply: nothing changes.
    K2Surface untouched;
    // The same body behind "SRQ:2," is refused, and the surface must still look like a
    // default-constructed one.
    QVERIFY(!untouched.DecodeStatus1(QStringLiteral("SRQ:2,") + status1(columns).mid(6)));
    QCOMPARE(describe(untouched, strip), describe(K2Surface(), strip));
}

void TestK2Status::faderPlace_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<int>("state");
    // Columns 44 and 48 belong to strip 2 (index 1); top 552 is the bottom of the travel and 373
    // the top.
    QTest::newRow("down") << "" << 552 << 0 << false << 0;
    QTest::newRow("up") << "44=1" << 373 << 0 << false << 1;
    QTest::newRow("forced flag alone: normal picture, up") << "48=1" << 373 << 0 << false << 1;
    // Only column 44 and column 48 together give tag 1, forced=true and FaderState 2.
    QTest::newRow("up and forced") << "44=1,48=1" << 373 << 1 << true << 2;
}

void TestK2Status::faderPlace()
{
    QFETCH(QString, columns);
    QFETCH(int, top);
    QFETCH(int, tag);
    QFETCH(bool, forced);
    QFETCH(int, state);
    K2Surface s;
    bool tick = false;
    // tick is an out-parameter that the decode sets.
    s.DecodeStatus1(status1(columns), 2, &tick);
    QCOMPARE(s.Fader[1].top, top);
    QCOMPARE(s.Fader[1].tag, tag);
    QCOMPARE(s.Fader[1].forced, forced);
    QCOMPARE(s.Channel[1].FaderState, state);
    // tick follows column 48 alone, so it is true in the "forced flag alone" row even though the
    // picture stays normal.
    QCOMPARE(tick, columns.contains("48=1"));
    // The same state again leaves the picture where a drag left it.
    s.Fader[1].top = 400;
    // Decoding again without the extra arguments must not move top back to 373 or 552; only a
    // change of state repositions it.
    s.DecodeStatus1(status1(columns));
    QCOMPARE(s.Fader[1].top, 400);
}

void TestK2Status::globalButtonsAndLamps()
{
    // Each row gives a button, the reply column that lights it, and its lit and unlit glyph pair
    // indexes.
    const struct {
        GlobalButton b;
        int column, lit, unlit;
    } table[] = {
        {gbAUX1Src, 90, 68, 70},  {gbAUX2Src, 91, 68, 70},  {gbMonPGM, 93, 60, 66},     {gbMonAUX1, 94, 4, 6},
        {gbMonAUX2, 95, 8, 10},   {gbMonEXT1, 96, 22, 24},  {gbMonEXT2, 97, 26, 28},    {gbGuestTB, 101, 78, 80},
        {gbMtrDisp, 105, 62, 64}, {gbGuestAutoPFL, 107, 0, 2}, {gbMonAutoPFL, 108, 0, 2}, {gbPresAutoPFL, 109, 0, 2},
        {gbPresSplitPFL, 110, 72, 74},
    };
    // Each reply sets exactly one column; every button in the table must then show its lit pair
    // only if it is that row's button, so no column lights another button.
    for (const auto& row : table) {
        K2Surface s;
        s.DecodeStatus1(status1(QStringLiteral("%1=1").arg(row.column)));
        for (const auto& other : table) {
            const bool lit = other.b == row.b;
            QCOMPARE(s.GlobalPair[other.b], lit ? other.lit : other.unlit);
            QCOMPARE(int(s.GlobalButtonLit[other.b]), lit ? 1 : 0);
        }
    }
    K2Surface s;
    // Column 99 set lights the mute lamp, and column 103 at '1' gives a steady sync lamp.
    s.DecodeStatus1(status1("99=1,103=1"));
    QVERIFY(s.MuteLamp);
    QVERIFY(s.SyncLampOn);
    QVERIFY(!s.SyncLedBlinking);
    // Column 103 at '2' turns the sync lamp off without blinking, and column 99 back at 0 turns
    // mute off.
    s.DecodeStatus1(status1("103=2"));
    QVERIFY(!s.MuteLamp);
    QVERIFY(!s.SyncLampOn);
    QVERIFY(!s.SyncLedBlinking);
    // A short reply reads its missing columns as 0: the sync lamp blinks.
    s.DecodeStatus1(QStringLiteral("SRQ:1,000"));
    QVERIFY(s.SyncLedBlinking);
    // Tally lamps of strip 2: each needs both of its flags.
    s.DecodeStatus1(status1("121=1,123=1,162=1,164=1,163=1"));
    QVERIFY(s.TelcoTally(2, 0));
    QVERIFY(!s.TelcoTally(2, 1));
    QVERIFY(s.AutoTally(2, 0));
    QVERIFY(!s.AutoTally(2, 1));   // automation A of input 2 without its B
    QVERIFY(!s.TelcoTally(1, 0));
}

void TestK2Status::blinkSequences_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("what");
    // The expected glyph or lamp value after each of four BlinkButtons calls; the first step shows
    // the unlit look.
    QTest::addColumn<QString>("sequence");   // after each of four blink steps
    // Strip 1 alternates between unlit 58 and lit 54 while telco A is set without telco B.
    QTest::newRow("On with telco A alone, fader up") << "39=1,41=1,117=1" << "on1" << "58 54 58 54";
    QTest::newRow("strip 5 On with telco A alone") << "61=1,133=1" << "on5" << "42 82 42 82";
    // Strip 9 on its second input (select column 15, On column 82) blinks while column 113 is 0;
    // the steady row below sets it.
    QTest::newRow("strip 9 second input, column 113 at 0") << "15=1,82=1" << "on9" << "58 56 58 56";
    QTest::newRow("strip 10 second input, column 115 at 0") << "16=1,87=1" << "on10" << "58 56 58 56";
    QTest::newRow("strip 9 second input steady") << "15=1,82=1,113=1" << "on9" << "56 56 56 56";
    // Strip 5's PFL on its second input is column 26, and it blinks unless column 27 is also set.
    QTest::newRow("strip 5 PFL with second input, column 27 at 0") << "11=1,26=1" << "pfl5" << "18 16 18 16";
    QTest::newRow("strip 6 PFL with second input, column 29 at 0") << "12=1,28=1" << "pfl6" << "18 16 18 16";
    QTest::newRow("strip 5 PFL steady") << "11=1,26=1,27=1" << "pfl5" << "16 16 16 16";
    QTest::newRow("sync lamp") << "103=3" << "sync" << "0 1 0 1";
}

void TestK2Status::blinkSequences()
{
    QFETCH(QString, columns);
    QFETCH(QString, what);
    QFETCH(QString, sequence);
    K2Surface s;
    s.DecodeStatus1(status1(columns));
    QStringList seen;
    for (int step = 0; step < 4; ++step) {
        s.BlinkButtons();
        // The number after "pfl" or "on" is the 1-based strip, turned into an array index by
        // subtracting 1.
        if (what == "sync") seen << QString::number(s.SyncLampOn ? 1 : 0);
        else if (what.startsWith("pfl")) seen << QString::number(s.PflPair[what.mid(3).toInt() - 1]);
        else seen << QString::number(s.OnPair[what.mid(2).toInt() - 1]);
    }
    QCOMPARE(seen.join(' '), sequence);
    // PflOn follows column 27 only, so a blinking PFL leaves PflOn at 0 even with column 26 set.
    if (what == "pfl5") QCOMPARE(int(s.Channel[4].PflOn), columns.contains("27=1") ? 1 : 0);
    if (what == "sync") {
        // After blinking, a reply with column 103 at '1' and one more blink step must leave the
        // lamp on; a steady state wins over the blink phase.
        s.DecodeStatus1(status1("103=1"));
        s.BlinkButtons();
        QVERIFY(s.SyncLampOn);
    }
}

void TestK2Status::systemStatusAndFirmware()
{
    K2SystemStatus st;
    // A status 1 reply is refused by the status 2 decoder.
    QVERIFY(!DecodeStatus2(status1(""), &st));
    // The fields are comma-separated and a field of digits sets one flag per digit, as "10" gives
    // AuxLockPostFader[0] true and [1] false; the last field "00000V1.36" yields Firmware "V1.36".
    QVERIFY(DecodeStatus2("SRQ:2,10,01000,2,4,BFC4A,1,110,19,11,00000V1.36", &st));
    QVERIFY(st.AuxLockPostFader[0] && !st.AuxLockPostFader[1]);
    QVERIFY(st.MixModeInterlock[1] && !st.MixModeInterlock[0]);
    QCOMPARE(st.SyncMode, 2);
    QCOMPARE(st.MasterSampleRate, 4);
    QCOMPARE(st.IntensityCode, QString("BFC4A"));
    QVERIFY(st.MonitorDim && st.GuestHeadphonesMix && st.TalkbackLine && !st.TalkbackAlways);
    QVERIFY(st.MeterPPM);
    QCOMPARE(st.MeterIntensity, 9);
    QVERIFY(st.SaveConfigUpdates && st.AutoSaveDesk);
    QCOMPARE(st.Firmware, QString("V1.36"));

    const struct {
        const char* text;
        bool interlock;
    } firmware[] = {{"1.35", false}, {"1.36", true}, {"2.00", true}, {"V9.99", false}, {"X.10", false}, {"", false}};
    for (const auto& f : firmware) QVERIFY2(HasFaderInterlock(f.text) == f.interlock, f.text);
}

void TestK2Status::stripCommands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("stripNo");
    QTest::addColumn<int>("onState");
    QTest::addColumn<int>("inputSelect");
    QTest::addColumn<int>("pflOrLineState");
    QTest::addColumn<QString>("command");
    // In CON:<id>,a,b the field of the selected input gets the toggled state (off gives 1, on
    // gives 0) and the other input gets 2, so input A off sends 1,2 and input B on sends 2,0.
    QTest::newRow("on: off, input A") << "on" << 1 << 0 << 0 << 0 << "CON:1,1,2";
    QTest::newRow("on: off, input B") << "on" << 2 << 0 << 1 << 0 << "CON:2,2,1";
    // Input C (select 2) is sent like input B.
    QTest::newRow("on: off, input C") << "on" << 3 << 0 << 2 << 0 << "CON:3,2,1";
    QTest::newRow("on: on, input A") << "on" << 4 << 1 << 0 << 0 << "CON:4,0,2";
    QTest::newRow("on: on, input B") << "on" << 5 << 1 << 1 << 0 << "CON:5,2,0";
    QTest::newRow("on: strip 10 is A") << "on" << 10 << 0 << 0 << 0 << "CON:A,1,2";
    // Select value 3 produces an empty string, so nothing is sent.
    QTest::newRow("on: input 3 sends nothing") << "on" << 1 << 0 << 3 << 0 << "";
    QTest::newRow("pfl: off") << "pfl" << 10 << 0 << 0 << 0 << "PFL:A,1";
    QTest::newRow("pfl: on") << "pfl" << 6 << 0 << 0 << 1 << "PFL:6,0";
    // On two-input strips the select toggles between 0 and 1; select 2 sends nothing.
    QTest::newRow("select two inputs: A") << "sel" << 10 << 0 << 0 << 0 << "CHS:A,1";
    QTest::newRow("select two inputs: B") << "sel" << 7 << 0 << 1 << 0 << "CHS:7,0";
    QTest::newRow("select two inputs: 2") << "sel" << 7 << 0 << 2 << 0 << "";
    // Strip 3 with line state 0 cycles through all three inputs, A to B to C to A.
    QTest::newRow("select strip 3 all: A to B") << "sel" << 3 << 0 << 0 << 0 << "CHS:3,1";
    QTest::newRow("select strip 3 all: B to C") << "sel" << 3 << 0 << 1 << 0 << "CHS:3,2";
    QTest::newRow("select strip 3 all: C to A") << "sel" << 3 << 0 << 2 << 0 << "CHS:3,0";
    // Line state 1 skips input C, so A goes to B and B back to A; line state 2 skips input B, so A
    // goes to C and C back to A.
    QTest::newRow("select strip 3 stereo off: A") << "sel" << 3 << 0 << 0 << 1 << "CHS:3,1";
    QTest::newRow("select strip 3 stereo off: B") << "sel" << 3 << 0 << 1 << 1 << "CHS:3,0";
    QTest::newRow("select strip 3 mono off: A") << "sel" << 3 << 0 << 0 << 2 << "CHS:3,2";
    QTest::newRow("select strip 3 mono off: C") << "sel" << 3 << 0 << 2 << 2 << "CHS:3,0";
    QTest::newRow("select strip 4 mono off: A") << "sel" << 4 << 0 << 0 << 2 << "CHS:4,2";
    QTest::newRow("select strip 4 mono off: C") << "sel" << 4 << 0 << 2 << 2 << "CHS:4,0";
    // A line state outside 0 to 2 sends nothing.
    QTest::newRow("select strip 4 unknown state") << "sel" << 4 << 0 << 0 << 5 << "";
}

void TestK2Status::stripCommands()
{
    QFETCH(QString, action);
    QFETCH(int, stripNo);
    QFETCH(int, onState);
    QFETCH(int, inputSelect);
    QFETCH(int, pflOrLineState);
    QFETCH(QString, command);
    // The fifth column fills PflOn only for PFL rows; select rows pass it to SendChannelSelect as
    // the line state.
    const CChannel c = strip(stripNo, onState, inputSelect, action == "pfl" ? pflOrLineState : 0);
    QString sent;
    if (action == "on") sent = SendChannelOn(c);
    else if (action == "pfl") sent = SendChannelPFL(c);
    else sent = SendChannelSelect(stripNo, c, pflOrLineState);
    QCOMPARE(sent, command);
}

void TestK2Status::globalCommands_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("lit");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("command");
    // Turning AUX on is sent even while a strip is locked; only turning an AUX off is held back by
    // the lock, as the third row shows.
    QTest::newRow("AUX 1 on") << int(gbAUX1Src) << 0 << true << "AUX:1,1";
    QTest::newRow("AUX 1 off") << int(gbAUX1Src) << 1 << false << "AUX:1,0";
    QTest::newRow("AUX 2 off while a strip is locked") << int(gbAUX2Src) << 1 << true << "";
    QTest::newRow("meter display") << int(gbMtrDisp) << 0 << false << "MFM:1";
    // Monitor buttons ignore the lock: PGM off is sent as MON:1,0 while locked.
    QTest::newRow("monitor PGM off") << int(gbMonPGM) << 1 << true << "MON:1,0";
    QTest::newRow("monitor EXT 2 on") << int(gbMonEXT2) << 0 << false << "MON:5,1";
    QTest::newRow("presenter split PFL") << int(gbPresSplitPFL) << 0 << false << "ACP:5,1";
    QTest::newRow("presenter auto PFL off") << int(gbPresAutoPFL) << 1 << false << "ACP:3,0";
    QTest::newRow("guest talkback") << int(gbGuestTB) << 1 << false << "TBK:0";
    // A lit value other than 0 or 1 produces no command.
    QTest::newRow("unexpected state byte") << int(gbMonAUX1) << 2 << false << "";
}

void TestK2Status::globalCommands()
{
    QFETCH(int, button);
    QFETCH(int, lit);
    QFETCH(bool, locked);
    QFETCH(QString, command);
    QCOMPARE(GlobalClick(GlobalButton(button), lit, locked), command);
}

void TestK2Status::faderDrag_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("endTop");
    QTest::addColumn<int>("endTag");
    QTest::addColumn<QString>("command");
    // A normal fader (tag 0) released at top 407 or higher up snaps to 373, becomes forced (tag 1)
    // and sends the force command ending in 1.
    QTest::newRow("normal released at 407: forced up") << 407 << 0 << 1 << 373 << 1 << "CON:4,2,2,2,2,2,1";
    // At 408 nothing is sent and the picture returns to the desk's state: 373 for state 1, 552 for
    // state 0.
    QTest::newRow("normal released at 408, fader up") << 408 << 0 << 1 << 373 << 0 << "";
    QTest::newRow("normal released at 408, fader down") << 408 << 0 << 0 << 552 << 0 << "";
    // A forced fader released at 483 or lower, while the desk reports forced (state 2), goes to
    // 552, tag 0, and sends the command ending in 0.
    QTest::newRow("forced released at 483: let go") << 483 << 1 << 2 << 552 << 0 << "CON:4,2,2,2,2,2,0";
    // If the desk is not forced, the release sends nothing and the fader stays at 373 with tag 1.
    QTest::newRow("forced released at 483, desk not forced") << 483 << 1 << 1 << 373 << 1 << "";
    QTest::newRow("forced released at 482") << 482 << 1 << 2 << 373 << 1 << "";
}

void TestK2Status::faderDrag()
{
    QFETCH(int, top);
    QFETCH(int, tag);
    QFETCH(int, state);
    QFETCH(int, endTop);
    QFETCH(int, endTag);
    QFETCH(QString, command);
    const FaderRelease r = FinishFaderDrag("4", top, tag, state);
    QCOMPARE(r.top, endTop);
    QCOMPARE(r.tag, endTag);
    QCOMPARE(r.command, command);
    // Drag-over: the grip 22 pixels below the top; the travel 373..552.
    QCOMPARE(FaderDragOver(552, 22 - 179), std::optional<int>(373));
    QCOMPARE(FaderDragOver(552, 21 - 179), std::nullopt);   // 372
    QCOMPARE(FaderDragOver(373, 22 + 179), std::optional<int>(552));
    QCOMPARE(FaderDragOver(373, 23 + 179), std::nullopt);   // 553
}

void TestK2Status::popupRequests()
{
    // Strip 10 is addressed as A, and the query is the command word, the id and a question mark.
    QCOMPARE(StripPopupRequest(pkOn, 10).query, QString("CON:A?"));
    QCOMPARE(StripPopupRequest(pkSelect, 7).query, QString("CHS:7?"));
    QCOMPARE(StripPopupRequest(pkPfl, 3).target, QString("3"));
    // Each row gives a button's popup kind, its target text, its query and its offset; the meter
    // and talkback queries have no target between the colon and the question mark.
    const struct {
        GlobalButton b;
        TPopupKind kind;
        const char* target;
        const char* query;
        int offset;
    } table[] = {
        {gbAUX1Src, pkAux, "1", "AUX:1?", 0},         {gbAUX2Src, pkAux, "2", "AUX:2?", 0},
        {gbMtrDisp, pkMeter, "", "MFM:?", -176},      {gbMonPGM, pkMonitor, "1", "MON:1?", -144},
        {gbMonEXT2, pkMonitor, "5", "MON:5?", -144},  {gbGuestTB, pkTalkback, "", "TBK:?", 0},
        {gbGuestAutoPFL, pkAutoPfl, "1", "ACP:1?", 0}, {gbMonAutoPFL, pkAutoPfl, "2", "ACP:2?", 0},
        {gbPresAutoPFL, pkAutoPfl, "3", "ACP:3?", -144}, {gbPresSplitPFL, pkAutoPfl, "5", "ACP:5?", -144},
    };
    // The meter popup uses offset -176, the monitor and presenter auto PFL buttons -144, and the
    // others 0.
    for (const auto& row : table) {
        const PopupRequest r = GlobalPopupRequest(row.b);
        QCOMPARE(r.kind, row.kind);
        QCOMPARE(r.target, QLatin1String(row.target));
        QCOMPARE(r.query, QLatin1String(row.query));
        QCOMPARE(r.offset, row.offset);
    }
}

void TestK2Status::popupFills_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("inputSelect");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("rows");
    // -1 marks rows whose lineSelectState is not checked.
    QTest::addColumn<int>("lineSelectState");
    // In CHS:7,1,0 the second field ticks input 2 and the third leaves the lock unticked; the
    // lock's set line keeps the input with 2 and sends 1.
    QTest::newRow("select strip 7")
        << int(pkSelect) << "7" << 0 << "CHS:7,1,0"
        << "Stereo Line Input 1|-|CHS:7,0|CHS:7?; Stereo Line Input 2|x|CHS:7,1|CHS:7?; Lock Button|-|CHS:7,2,1|CHS:7?"
        << -1;
    // Strip 3 gets six rows; the third field 2 ticks Mono Line Disabled and gives lineSelectState
    // 2, matching the "mono off" state of the select commands.
    QTest::newRow("select strip 3, mono line disabled")
        << int(pkSelect) << "3" << 0 << "CHS:3,0,2"
        << "Mic Input|x|CHS:3,0|CHS:3?; Mono Line Input|-|CHS:3,1|CHS:3?; Stereo Line Input|-|CHS:3,2|CHS:3?; "
           "Mono Line Disabled|x|CHS:3,3,0|CHS:3?; Stereo Line Disabled|-|CHS:3,3,3|CHS:3?; "
           "Lock Button|-|CHS:3,3,1|CHS:3?"
        << 2;
    // A third field of 3 ticks Stereo Line Disabled and gives lineSelectState 1, the "stereo off"
    // state; a ticked disabled item sends 0 to clear it.
    QTest::newRow("select strip 4, stereo line disabled")
        << int(pkSelect) << "4" << 0 << "CHS:4,2,3"
        << "Mic Input|-|CHS:4,0|CHS:4?; Mono Line Input|-|CHS:4,1|CHS:4?; Stereo Line Input|x|CHS:4,2|CHS:4?; "
           "Mono Line Disabled|-|CHS:4,3,2|CHS:4?; Stereo Line Disabled|x|CHS:4,3,0|CHS:4?; "
           "Lock Button|-|CHS:4,3,1|CHS:4?"
        << 1;
    // Strip 5 names its second input Telco Input, and a lock field of 1 ticks the lock, whose set
    // line then sends 0.
    QTest::newRow("select strip 5, locked")
        << int(pkSelect) << "5" << 0 << "CHS:5,0,1"
        << "Mic Input|x|CHS:5,0|CHS:5?; Telco Input|-|CHS:5,1|CHS:5?; Lock Button|x|CHS:5,2,0|CHS:5?" << -1;
    QTest::newRow("select strip A")
        << int(pkSelect) << "A" << 0 << "CHS:A,1,0"
        << "Stereo Line Input 1|-|CHS:A,0|CHS:A?; Digital Stereo Input 2|x|CHS:A,1|CHS:A?; Lock Button|-|CHS:A,2,1|CHS:A?"
        << -1;
    // Button On follows the field of the selected input: input A reads the first field (1, ticked)
    // and its set line sends 0,2.
    QTest::newRow("on, strip A, input A") << int(pkOn) << "A" << 0 << "CON:A,1,0,0,0,1,0"
                                          << "Button On|x|CON:A,0,2|CON:A?; Lock Button|x|CON:A,2,2,2,2,0,2|CON:A?"
                                          << -1;
    // With input B selected the second field (1) ticks Button On and its set line sends 2,0; the
    // lock field 0 leaves Lock Button unticked.
    QTest::newRow("on, input B selected") << int(pkOn) << "2" << 1 << "CON:2,0,1,0,0,0,0"
                                          << "Button On|x|CON:2,2,0|CON:2?; Lock Button|-|CON:2,2,2,2,2,1,2|CON:2?"
                                          << -1;
    // Strip 5 adds a fourth row, Talkback Enabled, from the fourth field; strip 1 below gets only
    // three rows.
    QTest::newRow("PFL strip 5: four items")
        << int(pkPfl) << "5" << 0 << "PFL:5,1,0,1,0"
        << "Button On|x|PFL:5,0|PFL:5?; Lock Button|-|PFL:5,2,2,2,1|PFL:5?; Cancel on Fader|-|PFL:5,2,1,2,2|PFL:5?; "
           "Talkback Enabled|x|PFL:5,2,2,0,2|PFL:5?"
        << -1;
    QTest::newRow("PFL strip 1: three items")
        << int(pkPfl) << "1" << 0 << "PFL:1,0,1,0,1"
        << "Button On|-|PFL:1,1|PFL:1?; Lock Button|x|PFL:1,2,2,2,0|PFL:1?; Cancel on Fader|x|PFL:1,2,0,2,2|PFL:1?"
        << -1;
    QTest::newRow("AUX compared as numbers, lock first")
        << int(pkAux) << "1" << 0 << "AUX:1,1,0,1"
        << "Lock Button|-|AUX:1,2,1,2|AUX:1?; Button On|x|AUX:1,0|AUX:1?; Post & Fader Lock|x|AUX:1,2,2,0|AUX:1?" << -1;
    // Both meter rows are ticked by the two 1 fields.
    QTest::newRow("meter, any reply") << int(pkMeter) << "" << 0 << "MFM:1,1"
                                      << "Button On|x|MFM:0|MFM:?; Lock Button|x|MFM:2,0|MFM:?" << -1;
    QTest::newRow("monitor") << int(pkMonitor) << "4" << 0 << "MON:4,0,1,1"
                             << "Button On|-|MON:4,1|MON:4?; Lock Button|x|MON:4,2,0,2|MON:4?; Interlocking|x|MON:4,2,2,0|MON:4?"
                             << -1;
    QTest::newRow("talkback") << int(pkTalkback) << "3" << 0 << "TBK:0" << "Button On|-|TBK:1|TBK:?" << -1;
    QTest::newRow("auto PFL") << int(pkAutoPfl) << "5" << 0 << "ACP:5,1,0"
                              << "Button On|x|ACP:5,0|ACP:5?; Lock Button|-|ACP:5,2,1|ACP:5?" << -1;
    // A reply for another strip, another command word or an acknowledgement fills nothing.
    QTest::newRow("another strip's reply") << int(pkSelect) << "7" << 0 << "CHS:6,1,0" << "none" << -1;
    QTest::newRow("another word") << int(pkOn) << "7" << 0 << "PFL:7,1,0" << "none" << -1;
    QTest::newRow("an acknowledgement") << int(pkMeter) << "" << 0 << "ACK:" << "none" << -1;
}

void TestK2Status::popupFills()
{
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(int, inputSelect);
    QFETCH(QString, line);
    QFETCH(QString, rows);
    QFETCH(int, lineSelectState);
    // The strip passed along carries only the row's input select, which the On popup uses to pick
    // its field.
    const std::optional<PopupFill> fill = FillPopup(TPopupKind(kind), target, line, strip(1, 0, inputSelect));
    QCOMPARE(fill ? describe(*fill) : QString("none"), rows);
    if (fill) QCOMPARE(fill->lineSelectState, lineSelectState);
    // Two-input strips read a "3" in the lock field as no lock.
    QCOMPARE(NormaliseChsReply("CHS:5,1,3"), QString("CHS:5,1,0"));
    // Strip 3 has three inputs, so its 3 in the lock field is kept as it is.
    QCOMPARE(NormaliseChsReply("CHS:3,1,3"), QString("CHS:3,1,3"));
    // true gives a last field of 0 and false gives 1, the same commands the fader drag sends on
    // letting go and on forcing.
    QCOMPARE(ForceFaderCommand("A", true), QString("CON:A,2,2,2,2,2,0"));
    QCOMPARE(ForceFaderCommand("3", false), QString("CON:3,2,2,2,2,2,1"));
}

void TestK2Status::aliasesAndDeviceFileNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Mic 1" << "Mic 1";
    // Stored aliases hold a literal backslash and letter; UnescapeAlias turns each escape into the
    // control character.
    QTest::newRow("CR LF pair") << "Mic\\r\\nLeft" << "Mic\r\nLeft";
    QTest::newRow("CR alone") << "Mic\\rLeft" << "Mic\rLeft";
    QTest::newRow("LF alone") << "Mic\\nLeft" << "Mic\nLeft";
    QTest::newRow("text between") << "A\\rB\\nC" << "A\rB\nC";
    // Only the first \r\n pair is turned into CR LF; the second stays as backslash text.
    QTest::newRow("second pair kept") << "A\\r\\nB\\r\\nC" << "A\r\nB\\r\\nC";
}

void TestK2Status::aliasesAndDeviceFileNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(UnescapeAlias(stored), shown);
    // The accepted names are one to seven letters and digits; the rejected ones are empty, eight
    // characters long, or contain dots, slashes, blanks or dashes.
    for (const char* ok : {"0012345", "A", "abc1234"}) QVERIFY2(SerialNamesDeviceFile(ok), ok);
    for (const char* bad : {"", "00123456", "../x", "00 1234", "a/b", "12-34"}) QVERIFY2(!SerialNamesDeviceFile(bad), bad);
}

void TestK2Status::headRelease()
{
    BatchState st;
    // Nothing loading: every head goes with its handled reply.
    QVERIFY(CheckBatchComplete(st, "CHS:1?\rPFL:1?\r"));
    // The system batch waits for its last answer; other heads do not.
    st.SystemPageLoading = true;
    // While the system page loads, the system batch is held until SystemBatchDone, but an
    // unrelated head such as "AUX:1?" still goes.
    QVERIFY(!CheckBatchComplete(st, SystemBatch()));
    QVERIFY(CheckBatchComplete(st, "AUX:1?"));
    st.SystemBatchDone = true;
    QVERIFY(CheckBatchComplete(st, SystemBatch()));
    // Resets every flag and index before the next case.
    st = {};
    // A channel page batch of any strip waits for its end.
    st.ChannelPageLoading = true;
    // The four queries of strip A's channel page are held until ChannelBatchDone; a single CHS:A?
    // is released.
    QVERIFY(!CheckBatchComplete(st, "CHS:A?\rPFL:A?\rCON:A?\rGTB:A?"));
    QVERIFY(CheckBatchComplete(st, "CHS:A?"));
    st.ChannelBatchDone = true;
    QVERIFY(CheckBatchComplete(st, "CHS:A?\rPFL:A?\rCON:A?\rGTB:A?"));
    // Save batches in turn; after the sixth the index rests.
    st = {};
    st.ConfigSaving = true;
    st.SaveBatchIndex = 5;
    // While saving, the head is held until the done flag of the current SaveBatchIndex is set.
    QVERIFY(!CheckBatchComplete(st, "EEP:?"));
    st.SaveBatchDone[5] = true;
    // Completing batch 5 moves the index to 6, and completing batch 6 wraps it to 0.
    QVERIFY(CheckBatchComplete(st, "EEP:?"));
    QCOMPARE(st.SaveBatchIndex, 6);
    st.SaveBatchDone[6] = true;
    QVERIFY(CheckBatchComplete(st, "FOL:A?"));
    QCOMPARE(st.SaveBatchIndex, 0);
    // clearSignals clears the done flags, checked here on flag 6.
    st.clearSignals();
    QVERIFY(!st.SaveBatchDone[6]);
}

void TestK2Status::loadWatchdogGivesUpAtTheThirdRound()
{
    LoadWatchdog w;
    w.start();
    QList<int> requeries;
    int gaveUp = -1;
    // The 200-tick limit only bounds the loop; it ends at the give-up tick.
    for (int tick = 1; tick <= 200 && gaveUp < 0; ++tick) {
        switch (w.tick()) {
        case LoadWatchdog::Waiting: break;
        case LoadWatchdog::Requery: requeries << tick; break;
        case LoadWatchdog::GiveUp: gaveUp = tick; break;
        }
    }
    // 50 lamp ticks (12.5 s) a round.
    QCOMPARE(requeries, (QList<int>{50, 100}));
    QCOMPARE(gaveUp, 150);
    // A restart sets both the tick count and the retry count back to 0.
    w.start();
    QCOMPARE(w.count(), 0);
    QCOMPARE(w.retries(), 0);
}

void TestK2Status::glyphTable()
{
    // 42 pairs, each named by its even index, the down glyph as large as the up one.
    for (int i = 0; i < kGlyphCount; i += 2) {
        // Both members of a pair report the even index, so 14 and 15 both name pair 14.
        QCOMPARE(GlyphPairOf(i).index, i);
        QCOMPARE(GlyphPairOf(i + 1).index, i);
        QCOMPARE(Glyph(i).size(), Glyph(i + 1).size());
        QVERIFY(Glyph(i) != Glyph(i + 1));
    }
    // Lit and unlit looks of one button differ; shared looks are the same picture.
    QVERIFY(Glyph(54) != Glyph(58));
    QVERIFY(Glyph(14) != Glyph(20));
    QCOMPARE(Glyph(85).size(), QSize(16, 16));
}

VOK_TEST_MAIN(TestK2Status)
} // namespace tst_k2status

#include "tst_k2status.moc"

// The HVK-31 panel's reading of its unit's replies: call states, status
// codes, dump lines, firmware versions, dialable numbers and the call time.
#include "panels/hvk31/hvk31logic.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_hvk31logic {

using namespace Hvk31;

class TestHvk31Logic : public QObject {
    Q_OBJECT
private slots:
    void callStates_data();
    void callStates();
    void statusCodes_data();
    void statusCodes();
    void dumpLines_data();
    void dumpLines();
    void firmwareVersions_data();
    void firmwareVersions();
    void dialNumbers_data();
    void dialNumbers();
    void callTime();
};

// Each row maps a state code to what the panel shows: the state name, the background as #rrggbb
// text, whether the text is white, the caption of the call key (empty when the key has nothing to
// do) and the action taken on the call timer.
void TestHvk31Logic::callStates_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("white");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("timer");
    QTest::newRow("01") << 1 << "INITIALISATION" << "#6666cc" << true << "" << int(CallState::TimerUnchanged);
    // Among these rows only ON HOOK stops the timer and only CALL CONNECTED starts it; every other
    // code leaves the running time as it is.
    QTest::newRow("02") << 2 << "ON HOOK" << "#6666cc" << true << "Dial" << int(CallState::TimerStop);
    QTest::newRow("03") << 3 << "RINGING" << "#ffff00" << false << "Answer" << int(CallState::TimerUnchanged);
    QTest::newRow("04") << 4 << "CALL CONNECTED" << "#00ff00" << false << "Drop" << int(CallState::TimerStart);
    QTest::newRow("05") << 5 << "SETTINGS MODE" << "#6666cc" << true << "" << int(CallState::TimerUnchanged);
    QTest::newRow("06") << 6 << "UPDATING CODE" << "#6666cc" << true << "" << int(CallState::TimerUnchanged);
    // 80 is a known state although it lies outside 1..6.
    QTest::newRow("80") << 80 << "BOOTSTRAP MODE" << "#6666cc" << true << "" << int(CallState::TimerUnchanged);
    // Codes that name no state, here 7 and 0, share the red UNKNOWN state with white text and no
    // key caption.
    QTest::newRow("07") << 7 << "UNKNOWN" << "#ff0000" << true << "" << int(CallState::TimerUnchanged);
    QTest::newRow("00") << 0 << "UNKNOWN" << "#ff0000" << true << "" << int(CallState::TimerUnchanged);
}

void TestHvk31Logic::callStates()
{
    QFETCH(int, code);
    const CallState s = CallStateOf(code);
    QTEST(s.name, "name");
    QTEST(CssColour(s.background), "colour");
    QTEST(s.whiteText, "white");
    QTEST(s.keyCaption, "key");
    // The timer action is compared through int because the column is declared as int.
    QTEST(int(s.timer), "timer");
}

void TestHvk31Logic::statusCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("number");
    // The code is the two characters after STA:. Both must be decimal digits, so STA:0412 reads 04
    // and ignores the rest. Rejected codes such as 0A or " 5" are still returned in code, with
    // number -1.
    QTest::newRow("on hook") << "STA:02" << true << "02" << 2;
    QTest::newRow("boot loader") << "STA:80" << true << "80" << 80;
    QTest::newRow("trailing text") << "STA:0412" << true << "04" << 4;
    QTest::newRow("hex digit") << "STA:0A" << false << "0A" << -1;
    QTest::newRow("blank") << "STA: 5" << false << " 5" << -1;
    QTest::newRow("empty") << "STA:" << false << "" << -1;
}

void TestHvk31Logic::statusCodes()
{
    QFETCH(QString, line);
    QString code;
    // Seeded with -1, which is the value every rejected row expects to see afterwards.
    int number = -1;
    QTEST(StatusCodeOf(line, code, number), "ok");
    QTEST(code, "code");
    QTEST(number, "number");
}

void TestHvk31Logic::dumpLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("dump");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("last");
    // A dump line is exactly nine characters long and starts with P. The length and the P decide
    // isDumpLine. A decimal index from 0 to 259 decides whether the record is stored.
    QTest::newRow("record 123") << "P123:00FF" << true << true << 123 << "00FF" << false;
    QTest::newRow("first") << "P000:0000" << true << true << 0 << "0000" << false;
    // Record 255 is flagged as the last one, even though indices 256..259 are still stored.
    QTest::newRow("255 ends it") << "P255:1234" << true << true << 255 << "1234" << true;
    QTest::newRow("259 is the last record") << "P259:0001" << true << true << 259 << "0001" << false;
    // Past 259 the index and value are still parsed, but the record is not stored.
    QTest::newRow("260 is beyond") << "P260:0001" << true << false << 260 << "0001" << false;
    // A non-numeric index keeps the line a dump line but gives index -1 and an empty value.
    QTest::newRow("index not a number") << "P1X3:00FF" << true << false << -1 << "" << false;
    QTest::newRow("ten characters") << "P123:00FF0" << false << false << -1 << "" << false;
    QTest::newRow("eight characters") << "P123:00F" << false << false << -1 << "" << false;
    QTest::newRow("not P") << "Q123:00FF" << false << false << -1 << "" << false;
}

void TestHvk31Logic::dumpLines()
{
    QFETCH(QString, line);
    const DumpLine d = ParseDumpLine(line);
    QTEST(d.isDumpLine, "dump");
    QTEST(d.stored, "stored");
    QTEST(d.index, "index");
    QTEST(d.value, "value");
    QTEST(d.last, "last");
}

void TestHvk31Logic::firmwareVersions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("adaption");
    QTest::addColumn<bool>("divert");
    QTest::addColumn<bool>("zero");
    // Adaption controls need 1.40 or above and the divert relay needs 1.45 or above. 1.4 counts as
    // 1.40, a leading V or text after the number is accepted, and unreadable versions give exactly
    // 0.
    QTest::newRow("1.40") << "VER:1.40" << true << false << false;
    QTest::newRow("1.4") << "VER:1.4" << true << false << false;
    QTest::newRow("1.39") << "VER:1.39" << false << false << false;
    QTest::newRow("V1.45") << "VER:V1.45" << true << true << false;
    QTest::newRow("1.45 with date") << "VER:1.45 12/06" << true << true << false;
    QTest::newRow("1.44") << "VER:1.44" << true << false << false;
    QTest::newRow("ABCD") << "VER:ABCD" << false << false << true;
    QTest::newRow("empty") << "VER:" << false << false << true;
}

void TestHvk31Logic::firmwareVersions()
{
    QFETCH(QString, line);
    const float v = FirmwareVersionOf(line);
    QTEST(HasAdaptionControls(v), "adaption");
    QTEST(HasDivertRelay(v), "divert");
    QTEST(v == 0.0f, "zero");
}

void TestHvk31Logic::dialNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ok");
    // Only ASCII digits and the marks + , * # pass. Empty input, letters, blanks, digits outside
    // ASCII and line breaks that would end the line early are all refused.
    QTest::newRow("digits") << "02075550101" << true;
    QTest::newRow("marks") << "+44,*21#" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("pasted letters") << "12a" << false;
    QTest::newRow("line break") << "12\r\nWSN:1" << false;
    QTest::newRow("another command") << "WSN:1" << false;
    QTest::newRow("blank") << "0207 555" << false;
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false;
}

void TestHvk31Logic::dialNumbers()
{
    QFETCH(QString, number);
    QTEST(IsDialNumber(number), "ok");
}

void TestHvk31Logic::callTime()
{
    // CallTimeText takes milliseconds and drops the remainder: 3723999 ms is 1 h 2 min 3.999 s and
    // shows 01:02:03. A full day plus 5 s wraps to 00:00:05, and the 1000LL keeps that product in
    // 64 bits.
    QCOMPARE(CallTimeText(0), QStringLiteral("00:00:00"));
    QCOMPARE(CallTimeText((3600 + 2 * 60 + 3) * 1000 + 999), QStringLiteral("01:02:03"));
    QCOMPARE(CallTimeText((24 * 3600 + 5) * 1000LL), QStringLiteral("00:00:05"));
}

VOK_TEST_MAIN(TestHvk31Logic)

} // namespace tst_hvk31logic

#include "tst_hvk31logic.moc"

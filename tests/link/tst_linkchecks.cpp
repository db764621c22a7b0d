// The checks the panels share: the range check of typed numbers, the answer
// to a serial-number write, the serial number passed to the launcher and the
// firmware file's pre-flight before a line upload.
#include "faketransport.h"
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/linkchecks.h"
#include "link/manualclock.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_linkchecks {

// Each private slot named with a _data twin is a QtTest data-driven test: the _data slot adds the
// columns and rows, and the plain slot reads one row through QFETCH and runs once per row.
class TestLinkChecks : public QObject {
    Q_OBJECT
private slots:
    void checkRange_data();
    void checkRange();
    void parseWsn_data();
    void parseWsn();
    void sanitiseSerialNumber_data();
    void sanitiseSerialNumber();
    void firmwareFile_data();
    void firmwareFile();
    void firmwareFileRefusedKeepsTheLines();

private:
    QString writeFixture(const QString& name, const QByteArray& bytes);
};

// Writes the bytes to a file named name inside VOK_TEST_TMP, or the system temp folder when that
// is unset, creating the folder first. It returns an empty path if the file cannot be opened or
// fewer bytes are written than given, and callers check that before loading.
QString TestLinkChecks::writeFixture(const QString& name, const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    // Truncate matters because every firmwareFile row reuses fw.dwn: without it, a short row would
    // be read with the tail of a longer earlier row.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

// Both limits are inclusive, and the text must be a whole number in the given locale's notation. A
// bad sign, separator or trailing character is refused, and so is a value outside the limits.
void TestLinkChecks::checkRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("valid");
    QTest::newRow("inside") << "5" << 0.0 << 100.0 << "C" << true;
    QTest::newRow("upper included") << "100" << 0.0 << 100.0 << "C" << true;
    QTest::newRow("lower included") << "0.0" << 0.0 << 100.0 << "C" << true;
    // The bound 5333.3 is itself accepted (next row), while 5333.4, one tenth above it, is
    // refused.
    QTest::newRow("one decimal over") << "5333.4" << 0.0 << 5333.3 << "C" << false;
    QTest::newRow("one decimal at") << "5333.3" << 0.0 << 5333.3 << "C" << true;
    QTest::newRow("below") << "-5" << 0.0 << 100.0 << "C" << false;
    QTest::newRow("negative inside") << "-5" << -10.0 << 0.0 << "C" << true;
    QTest::newRow("minus behind") << "5-" << -10.0 << 10.0 << "C" << false;
    QTest::newRow("two minus") << "--5" << -10.0 << 10.0 << "C" << false;
    QTest::newRow("two separators") << "1.2.3" << 0.0 << 10.0 << "C" << false;
    QTest::newRow("empty") << "" << -10.0 << 10.0 << "C" << false;
    QTest::newRow("not a number") << "abc" << -10.0 << 10.0 << "C" << false;
    QTest::newRow("trailing garbage") << "5x" << 0.0 << 10.0 << "C" << false;
    // In the C locale "1,000" is refused even though 1000 lies inside the range, so a group
    // separator is not read as part of the number.
    QTest::newRow("thousands separator") << "1,000" << 0.0 << 5000.0 << "C" << false;
    QTest::newRow("not a number value") << "nan" << -10.0 << 10.0 << "C" << false;
    // Under de_DE the comma is the decimal point, so "2,5" reads as 2.5, and the point form in the
    // next row is refused.
    QTest::newRow("comma locale") << "2,5" << 0.0 << 10.0 << "de_DE" << true;
    QTest::newRow("comma locale, point") << "2.5" << 0.0 << 10.0 << "de_DE" << false;
    QTest::newRow("comma locale, two commas") << "2,5,1" << 0.0 << 10.0 << "de_DE" << false;
}

// A valid row must come with an empty message. A refused one must carry the "Invalid range"
// category, flags 20 and a message naming both limits.
void TestLinkChecks::checkRange()
{
    QFETCH(QString, text);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(QString, locale);
    QFETCH(bool, valid);
    const RangeCheck check = CheckRange(text, lower, upper, QLocale(locale));
    QCOMPARE(check.valid, valid);
    if (valid) {
        QVERIFY(check.message.isEmpty());
        return;
    }
    QCOMPARE(check.category, QStringLiteral("Invalid range"));
    QCOMPARE(check.flags, 20);
    // The limits with one decimal in the locale's own notation.
    const QString point = QLocale(locale).decimalPoint();
    // Formats a limit with one decimal and swaps in the locale's decimal point, e.g. upper 10.0
    // under de_DE gives "10,0" and 5333.3 under C gives "5333.3".
    const auto oneDecimal = [&](double v) {
        return QString::number(v, 'f', 1).replace(QLatin1Char('.'), point);
    };
    QCOMPARE(check.message, QStringLiteral("The value should be in the range ") + oneDecimal(lower)
                                + QStringLiteral(" to ") + oneDecimal(upper));
}

// "ACK:" is matched case-sensitively anywhere in the line and is the only reply that queues
// "SER:"; it also beats an "ERR:" in the same line. "ERR:" is matched in any case and anywhere
// ("xeRr:1" holds "eRr:"), and it is accepted with nothing queued. Without the colon, or with any
// other word, the reply is rejected.
void TestLinkChecks::parseWsn_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("queue");
    QTest::newRow("ack") << "ACK:" << true << "SER:";
    QTest::newRow("ack anywhere") << "WSN:ACK:123" << true << "SER:";
    QTest::newRow("ack wins over err") << "ERR:ACK:" << true << "SER:";
    QTest::newRow("ack in lower case") << "ack:" << false << "";
    QTest::newRow("err") << "ERR:" << true << "";
    QTest::newRow("err in any case") << "xeRr:1" << true << "";
    QTest::newRow("nak") << "NAK:" << false << "";
    QTest::newRow("without colon") << "ACK" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

// The bool column stands for the two verdicts, so each row checks both the verdict and the queued
// follow-up text.
void TestLinkChecks::parseWsn()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, queue);
    const SerialWriteReply reply = ParseWSN(line);
    QCOMPARE(reply.verdict, accepted ? Verdict::Accept : Verdict::Reject);
    QCOMPARE(reply.queue, queue);
}

// Blanks are trimmed from the ends. Section brackets, '=', ';', control characters, DEL and
// anything beyond ASCII are dropped, and the result is bounded by kMaxSerialNumberLength.
void TestLinkChecks::sanitiseSerialNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("plain") << "004711" << "004711";
    QTest::newRow("blanks at the ends") << "  QV 12  " << "QV 12";
    // The input tries to close a section and open a new [Device0] section with an ID key;
    // stripping the brackets, line ends and '=' leaves "9Device0IDX".
    QTest::newRow("section structure") << "9]\r\n[Device0]\r\nID=X" << "9Device0IDX";
    QTest::newRow("comment mark") << "12;34" << "1234";
    QTest::newRow("control characters") << QString("1\t2") + QChar(0x7f) + QChar(0x1b) + "3" << "123";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("12\u00e93\u20ac4") << "1234";
    QTest::newRow("nothing left") << "[=;]" << "";
    QTest::newRow("cut to the bound") << QString(40, u'7') << QString(kMaxSerialNumberLength, u'7');
    // kMaxSerialNumberLength - 1 sevens followed by " 8": the bound keeps the blank but not the 8,
    // and the expected result still ends without the blank.
    QTest::newRow("blank at the cut") << QString(kMaxSerialNumberLength - 1, u'7') + " 8" << QString(kMaxSerialNumberLength - 1, u'7');
    // Forty '[' then "AB" gives "AB", so the bound counts only the characters that survive the
    // dropping.
    QTest::newRow("dropped characters do not count") << QString(40, u'[') + "AB" << "AB";
}

void TestLinkChecks::sanitiseSerialNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(SanitiseSerialNumber(text), clean);
}

// A row with lines -1 must be refused, and its reason must appear inside the error text. Otherwise
// the file must load exactly that many lines.
void TestLinkChecks::firmwareFile_data()
{
    constexpr int maxLength = FirmwareLineUpload::kMaxLineLength;
    constexpr int maxLines = FirmwareLineUpload::kMaxLines;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");       // -1: refused
    QTest::addColumn<QString>("reason");  // part of the refusal
    QTest::newRow("intel hex") << QByteArray(":10000000AA\r\n:00000001FF\r\n") << 2 << "";
    QTest::newRow("s-record, LF") << QByteArray("S00600004844521B\nS9030000FC\n") << 2 << "";
    // A tab is accepted, an empty line still counts, and a last line without a line end counts
    // too, so "a\tb", "" and "c" make 3 lines.
    QTest::newRow("tab and empty line") << QByteArray("a\tb\r\n\r\nc") << 3 << "";
    QTest::newRow("empty file") << QByteArray() << 0 << "";
    QTest::newRow("longest line") << QByteArray(maxLength, 'A') + "\r\n" << 1 << "";
    // Each '\n' ends one empty line and no extra line follows the last one, so maxLines bytes give
    // exactly maxLines lines.
    QTest::newRow("most lines") << QByteArray(maxLines, '\n') << maxLines << "";
    // A CR LF pair counts as a single line end, giving the same maxLines as bare LFs.
    QTest::newRow("most lines, CR LF") << QByteArray("\r\n").repeated(maxLines) << maxLines << "";
    // The explicit length 10 keeps the NUL byte and the bytes after it; without it the array would
    // stop at the NUL.
    QTest::newRow("NUL") << QByteArray(":1000\0AA\r\n", 10) << -1 << "line 1 holds a byte";
    // The reason names the 1-based line number and the offending byte in hex.
    QTest::newRow("binary on line 2") << QByteArray("ok\r\n\x89PNG\r\n") << -1 << "line 2 holds a byte that is not plain text (0x89)";
    QTest::newRow("DOS end mark") << QByteArray(":00000001FF\r\n\x1a") << -1 << "(0x1a)";
    QTest::newRow("overlong line") << QByteArray(maxLength + 1, 'A') << -1 << "line 1 is longer than 1024";
    // maxLines line ends followed by "x" make maxLines + 1 lines, one over the limit.
    QTest::newRow("one line too many") << QByteArray(maxLines, '\n') + "x" << -1 << "more than 1000000 lines";
    // A lone CR also ends a line, so maxLines + 1 CRs exceed the limit as well.
    QTest::newRow("one line end too many") << QByteArray(maxLines + 1, '\r') << -1 << "more than 1000000 lines";
}

// FirmwareLineUpload is built on a DeviceEngine driven by a fake transport and a manual clock, so
// loading happens without a device. An accepted load must match splitLines(bytes), which keeps the
// loader and the splitter in agreement.
void TestLinkChecks::firmwareFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(QString, reason);
    const QString path = writeFixture(QStringLiteral("fw.dwn"), bytes);
    QVERIFY(!path.isEmpty());
    ManualEngineClock clock;
    FakeTransport link;
    DeviceEngine engine(EnginePolicy{}, &link, &clock);
    FirmwareLineUpload upload({QStringLiteral("X19")}, &engine);
    QString error;
    QCOMPARE(upload.loadLines(path, &error), lines >= 0);
    if (lines >= 0) {
        QCOMPARE(upload.lines().size(), lines);
        QCOMPARE(upload.lines(), FirmwareLineUpload::splitLines(bytes));
        QVERIFY(error.isEmpty());
    } else {
        // The error starts with the file name alone, not the full fixture path.
        QVERIFY2(error.startsWith(QStringLiteral("fw.dwn is not a firmware file: ")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
}

// A refused load, whether the content is bad or the file cannot be opened, must leave the
// previously loaded lines in place. The expected lines are stored without their line ends.
void TestLinkChecks::firmwareFileRefusedKeepsTheLines()
{
    ManualEngineClock clock;
    FakeTransport link;
    DeviceEngine engine(EnginePolicy{}, &link, &clock);
    FirmwareLineUpload upload({QStringLiteral("X19")}, &engine);
    // The error argument is left out here, so loadLines also accepts a call without one.
    QVERIFY(upload.loadLines(writeFixture(QStringLiteral("good.dwn"), ":00000001FF\r\n")));
    QString error;
    // Explicit length 3 keeps the NUL so the content is refused for its bytes.
    QVERIFY(!upload.loadLines(writeFixture(QStringLiteral("bad.dwn"), QByteArray("\0\1\2", 3)), &error));
    QCOMPARE(upload.lines(), QByteArrayList{":00000001FF"});
    // A path that cannot be opened gives "Cannot open file <path>." rather than the
    // not-a-firmware-file message.
    QVERIFY(!upload.loadLines(QStringLiteral("/nonexistent/x.dwn"), &error));
    QVERIFY(error.startsWith(QStringLiteral("Cannot open file /nonexistent/x.dwn.")));
    QCOMPARE(upload.lines(), QByteArrayList{":00000001FF"});
}

VOK_TEST_GUILESS_MAIN(TestLinkChecks)
} // namespace tst_linkchecks

#include "tst_linkchecks.moc"

// Command lines from typed values, the static address check, and the wire
// text rules: log categories, masked passwords, MAC text, reply word.
#include "panels/network/commandbuilder.h"
#include "panels/network/networkwords.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_networkwords {

// Each _data slot fills rows that QTest feeds to the slot of the same name, one run per row; a
// row's empty error or problem column means success is expected.
class TestNetworkWords : public QObject {
    Q_OBJECT
private slots:
    void builder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        // A passing row joins the word, a colon and the values with commas. An empty password
        // still leaves its trailing comma.
        QTest::newRow("plain") << "admin" << "s3cret" << "RWC:admin,s3cret" << "";
        QTest::newRow("empty password") << "admin" << "" << "RWC:admin," << "";
        // On any refused value the expected line is empty and the error names the value by the
        // label passed to text().
        QTest::newRow("comma") << "ad,min" << "x" << "" << "User name may not hold a comma (\",\").";
        QTest::newRow("CR") << "admin" << "a\rNET:0" << "" << "Password may not hold control characters.";
        QTest::newRow("NUL") << "admin" << QString("a") + QChar(0) << "" << "Password may not hold control characters.";
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xa9") << "x" << ""
                                   << "User name may hold plain ASCII characters only.";
    }
    void builder()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, line);
        QFETCH(QString, error);
        CommandBuilder b(QStringLiteral("RWC"));
        b.text(user, QStringLiteral("User name")).text(password, QStringLiteral("Password"));
        QCOMPARE(b.line(), line);
        QCOMPARE(b.error(), error);
        // ok() has to agree with the error being empty on every row.
        QCOMPARE(b.ok(), error.isEmpty());
    }

    void numbers()
    {
        // Given a width of 8, hex pads with zeros and writes upper case digits, so 0x1a2b becomes
        // "00001A2B"; with no width, 1 stays "1".
        QCOMPARE(CommandBuilder("DWN").hex(0x1a2b, 8).line(), QString("DWN:00001A2B"));
        QCOMPARE(CommandBuilder("WFL").hex(1).line(), QString("WFL:1"));
        QCOMPARE(CommandBuilder("NOP").number(0).line(), QString("NOP:0"));
        // Each further number is added after a comma, and a negative sign is kept.
        QCOMPARE(CommandBuilder("XYZ").number(-3).number(12).line(), QString("XYZ:-3,12"));
    }

    void staticAddress_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("problem");
        // The twelve parts are four each for the IP address, the subnet mask and the gateway, in
        // that order.
        const QStringList good = {"192", "168", "1", "20", "255", "255", "255", "0", "192", "168", "1", "1"};
        QTest::newRow("good") << good << "NET:192.168.1.20,255.255.255.0,192.168.1.1" << "";
        QStringList lead = good;
        lead[3] = "020";
        // "020" has to read as decimal 20, not octal.
        QTest::newRow("leading zero read as decimal") << lead << "NET:192.168.1.20,255.255.255.0,192.168.1.1" << "";
        QStringList high = good;
        high[6] = "256";
        // Index 6 is the third part of the mask (6 - 4 + 1), and the message counts parts from 1
        // within their group.
        QTest::newRow("256 in mask")
            << high << "" << "Subnet mask, part 3: please specify a value between 0 and 255.";
        QStringList empty = good;
        // Index 11 is gateway part 4, and an empty part gets the same range message as an
        // out-of-range one.
        empty[11] = "";
        QTest::newRow("empty gateway part")
            << empty << "" << "Gateway, part 4: please specify a value between 0 and 255.";
        QStringList sign = good;
        sign[0] = "-1";
        QTest::newRow("sign") << sign << "" << "IP address, part 1: please specify a value between 0 and 255.";
        // mid(1) drops the first part, leaving eleven, so only the count is wrong.
        QTest::newRow("eleven parts") << good.mid(1) << "" << "The static settings need twelve parts.";
    }
    void staticAddress()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, command);
        QFETCH(QString, problem);
        QCOMPARE(StaticAddress::problem(parts), problem);
        // On every row, exactly one of problem and command is empty.
        QCOMPARE(StaticAddress::command(parts), command);
    }

    void categories_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("received");
        QTest::newRow("SRQ") << "SRQ:0" << 3 << 3;
        // The same line can get different sent and received categories, as DRQ gets 0 and 3.
        QTest::newRow("DRQ") << "DRQ:1" << 0 << 3;
        QTest::newRow("PMR") << "PMR:3,2" << 2 << 2;
        QTest::newRow("AMS inside") << "ACK:AMS" << 2 << 2;
        QTest::newRow("VER") << "VER:" << 0 << 1;
    }
    void categories()
    {
        QFETCH(QString, line);
        QFETCH(int, sent);
        QFETCH(int, received);
        QCOMPARE(NetworkWords::sentCategory(line), sent);
        QCOMPARE(NetworkWords::receivedCategory(line), received);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // Everything after the first comma following the command word becomes four stars, whatever
        // its length, after both the "Tx: " and "Tx Timeout : " prefixes.
        QTest::newRow("sent login") << "Tx: RWC:admin,s3cret" << "Tx: RWC:admin,****";
        QTest::newRow("re-send") << "Tx Timeout : RWC:admin,pw" << "Tx Timeout : RWC:admin,****";
        QTest::newRow("change login") << "Tx: WAL:new,pass" << "Tx: WAL:new,****";
        // The command word is matched in lower case too.
        QTest::newRow("typed lower case") << "Tx: wal:new,pass" << "Tx: wal:new,****";
        // Reply lines, and command lines that have no comma, come back unchanged.
        QTest::newRow("reply") << "Rx: ACK:" << "Rx: ACK:";
        QTest::newRow("no comma") << "Tx: RWC:" << "Tx: RWC:";
    }
    void masking()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(NetworkWords::masked(line), shown);
    }

    void smallRules()
    {
        // Colons go between byte pairs only for a twelve-character MAC; a shorter text is returned
        // as it is.
        QCOMPARE(NetworkWords::macText("001122AABBCC"), QString("00:11:22:AA:BB:CC"));
        QCOMPARE(NetworkWords::macText("0011"), QString("0011"));
        // The reply word is the head before the colon; with no colon there is none, so the result
        // is an empty string.
        QCOMPARE(NetworkWords::replyWord("ACK:"), QString("ACK"));
        QCOMPARE(NetworkWords::replyWord("ACK"), QString());
        QCOMPARE(NetworkWords::replyWord("ERR:12"), QString("ERR"));
    }
};

VOK_TEST_MAIN(TestNetworkWords)
} // namespace tst_networkwords

#include "tst_networkwords.moc"

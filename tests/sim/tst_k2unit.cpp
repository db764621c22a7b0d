// The simulated K2 from a loopback TCP client: identification in its
// variants, the status replies' columns, a batch of joined queries answered
// query by query, the setting words and their read-back, the GPIO tables,
// refusals, the two firmware boards, and the reboot notice.
#include "sim/models/k2.h"
#include "sim/simmodels.h"
#include "sim/tcptestlink.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_k2unit {

namespace {

// Builds the unit through the registry by the "k2" name and casts it down to K2Unit. With both
// defaults left empty, the tests get the plain K2-MIXER with its default knobs.
std::unique_ptr<K2Unit> makeUnit(const QStringList& extra = {}, const QString& uid = QString())
{
    SimModelOptions options;
    options.extra = extra;
    options.uid = uid;
    return std::unique_ptr<K2Unit>(static_cast<K2Unit*>(SimModels::create("k2", options)));
}

} // namespace

class tst_K2Unit : public QObject {
    Q_OBJECT
private slots:
    void identification_data();
    void identification();
    void statusColumns();
    void joinedQueriesAnsweredAlone();
    void settingsReadBack_data();
    void settingsReadBack();
    void silentSlowAndInitialising();
    void refusalsAndWaits();
    void firmwareBoards();
};

// The rows vary the firmware version, the serial, the boot loader and the uid. Each row sends
// UID:, VER:, SER: and BSV: and expects the replies in that order; in the boot loader, VER: is
// answered with the boot code version.
void tst_K2Unit::identification_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("firmware 1.36") << QStringList{} << QString()
                                   << QByteArray("UID:K2-MIXER\rVER:1.36\rSER:0012345\rBOOT:1.02\r");
    QTest::newRow("firmware 1.35, factory serial") << QStringList{"ver=1.35", "ser=0000000"} << QString()
                                                   << QByteArray("UID:K2-MIXER\rVER:1.35\rSER:0000000\rBOOT:1.02\r");
    QTest::newRow("firmware 2.00") << QStringList{"ver=2.00"} << QString()
                                   << QByteArray("UID:K2-MIXER\rVER:2.00\rSER:0012345\rBOOT:1.02\r");
    QTest::newRow("boot loader") << QStringList{"boot=1"} << QString()
                                 << QByteArray("UID:K2-MIXER\rBOOT:1.02\rSER:0012345\rBOOT:1.02\r");
    QTest::newRow("another unit") << QStringList{} << "K1-MIXER"
                                  << QByteArray("UID:K1-MIXER\rVER:1.36\rSER:0012345\rBOOT:1.02\r");
}

void tst_K2Unit::identification()
{
    QFETCH(QStringList, options);
    QFETCH(QString, uid);
    QFETCH(QByteArray, expected);
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit(options, uid);
    unit->attach(&link.port);
    link.ask(*unit, {"UID:", "VER:", "SER:", "BSV:"});
    QTRY_COMPARE(link.fromUnit, expected);
}

void tst_K2Unit::statusColumns()
{
    // The unit is built on its own, without a link, so the status texts come straight from its
    // default state.
    K2Unit unit;
    const QByteArray s = unit.status1();
    QCOMPARE(s.size(), 197);
    QVERIFY(s.startsWith("SRQ:1"));
    // Columns are counted from 1, as the panel counts them, so col(41) reads byte index 40.
    auto col = [&s](int c) { return s.at(c - 1); };
    // Strip 1: first input on, fader up; strip 3: second input; strip 7 forced; strip 8 locked.
    QCOMPARE(col(41), '1');
    QCOMPARE(col(39), '1');
    QCOMPARE(col(9), '1');
    QCOMPARE(col(52), '1');
    // Strip 3's checks are written as strip 1's column numbers plus 30.
    QCOMPARE(col(39 + 30), '1');
    QCOMPARE(col(43 + 30), '1');
    QCOMPARE(col(40 + 35), '1');
    QCOMPARE(col(93), '1');    // monitor PGM
    QCOMPARE(col(108), '1');   // monitor auto PFL
    QCOMPARE(col(103), '1');   // sync
    unit.strips[0].telcoA[0] = true;
    // Index 116 is column 117. Setting telcoA[0] on the first strip must turn that column to '1'.
    QCOMPARE(unit.status1().at(116), '1');
    const QByteArray s2 = unit.status2();
    // Indices 19 to 23 of status2 are columns 20 to 24. From index 42 onward the reply holds
    // nothing but the firmware version.
    QCOMPARE(s2.mid(19, 5), QByteArray("7A936"));
    QCOMPARE(s2.mid(42), QByteArray("1.36"));
}

void tst_K2Unit::joinedQueriesAnsweredAlone()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit();
    unit->attach(&link.port);
    // One entry as the panel sends it: queries joined by CR, a CR at its end, CR LF.
    link.send("CHS:7?\rPFL:7?\rCON:A?\r\r\n");
    QTRY_COMPARE(link.fromUnit, QByteArray("CHS:7,0,0\rPFL:7,0,0,0,0\rCON:A,0,0,0,0,0,0\r"));
    QCOMPARE(unit->receivedLines(), (QStringList{"CHS:7?", "PFL:7?", "CON:A?"}));
}

// Each row sends a set word and then its query, and the output must be ACK: followed by the
// read-back. In a set, 2 leaves a field as it was: CHS:7,2,1 gives CHS:7,0,1, with the middle
// field kept at 0 and the last set to 1.
void tst_K2Unit::settingsReadBack_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("select lock on strip 7") << QByteArray("CHS:7,2,1") << QByteArray("CHS:7?") << QByteArray("CHS:7,0,1");
    QTest::newRow("strip 3 mono line disabled") << QByteArray("CHS:3,3,2") << QByteArray("CHS:3?")
                                                << QByteArray("CHS:3,1,2");
    QTest::newRow("strip 3 third input") << QByteArray("CHS:3,2") << QByteArray("CHS:3?") << QByteArray("CHS:3,2,0");
    QTest::newRow("On, second field only") << QByteArray("CON:2,2,1") << QByteArray("CON:2?")
                                           << QByteArray("CON:2,0,1,0,0,0,0");
    QTest::newRow("force fader up") << QByteArray("CON:4,2,2,2,2,2,1") << QByteArray("CON:4?")
                                    << QByteArray("CON:4,0,0,0,0,0,1");
    QTest::newRow("PFL talkback") << QByteArray("PFL:5,2,2,1,2") << QByteArray("PFL:5?")
                                  << QByteArray("PFL:5,0,0,1,0");
    QTest::newRow("AUX post lock") << QByteArray("AUX:2,2,2,1") << QByteArray("AUX:2?") << QByteArray("AUX:2,0,0,1");
    QTest::newRow("monitor interlock") << QByteArray("MON:3,1,2,1") << QByteArray("MON:3?")
                                       << QByteArray("MON:3,1,0,1");
    QTest::newRow("presenter split PFL lock") << QByteArray("ACP:5,2,1") << QByteArray("ACP:5?")
                                              << QByteArray("ACP:5,0,1");
    QTest::newRow("meter display lock") << QByteArray("MFM:2,1") << QByteArray("MFM:?") << QByteArray("MFM:0,1");
    QTest::newRow("talkback") << QByteArray("TBK:1") << QByteArray("TBK:?") << QByteArray("TBK:1");
    QTest::newRow("remote B, flags kept by 2") << QByteArray("RMB:6,1,2,4,2,1") << QByteArray("RMB:6?")
                                               << QByteArray("RMB:6,1,0,4,0,1");
    QTest::newRow("timers of input 2") << QByteArray("TMR:A,2,1,2,1") << QByteArray("TMR:A?") << QByteArray("TMR:A,0,1,0,1");
    QTest::newRow("monitor mute") << QByteArray("MCH:1,1,0") << QByteArray("MCH:1?") << QByteArray("MCH:1,1,0");
    QTest::newRow("fader interlock") << QByteArray("FOL:9,0,1") << QByteArray("FOL:9?") << QByteArray("FOL:9,0,1");
    QTest::newRow("button intensity") << QByteArray("COL:B,F,C,4,A") << QByteArray("COL:?") << QByteArray("COL:B,F,C,4,A");
    QTest::newRow("meter mode kept by 2") << QByteArray("MTR:2,7") << QByteArray("MTR:?") << QByteArray("MTR:0,7");
    // The EEP read-back carries one field more than the set does, and that extra third field reads
    // 0.
    QTest::newRow("auto save, longer reply") << QByteArray("EEP:1,1") << QByteArray("EEP:?") << QByteArray("EEP:1,1,0");
    // The set gives the GPIO count in two digits, and the read-back widens it to four (18 becomes
    // 0018). The 80 table characters that follow are kept as sent.
    QTest::newRow("GPIO table") << QByteArray("GPI:3,18" "00B10102" + QByteArray(72, '0')) << QByteArray("GPI:3?")
                                << QByteArray("GPI:3,0018" "00B10102" + QByteArray(72, '0'));
}

void tst_K2Unit::settingsReadBack()
{
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reply);
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit();
    unit->attach(&link.port);
    link.ask(*unit, {set, query});
    // Only one set and one query are sent, so the whole output must be the ACK: line and then the
    // reply line.
    QTRY_COMPARE(link.fromUnit, "ACK:\r" + reply + "\r");
}

void tst_K2Unit::silentSlowAndInitialising()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit({"silent=1"});
    unit->attach(&link.port);
    // With silent=1 the query gets no reply at all, and the pause checks that none arrives within
    // 30 ms.
    link.ask(*unit, {"UID:"});
    QTest::qWait(30);
    QCOMPARE(link.fromUnit, QByteArray());

    TcpTestLink slowLink;
    QVERIFY(slowLink.up());
    // slow=150 holds the reply back by 150 ms, and init=300 adds the initialising notice after the
    // version. The elapsed check accepts 140 ms or more.
    auto slow = makeUnit({"slow=150", "init=300"});
    slow->attach(&slowLink.port);
    QElapsedTimer t;
    t.start();
    slowLink.ask(*slow, {"VER:"});
    QTRY_COMPARE(slowLink.fromUnit, QByteArray("VER:1.36\rK2 Mixer Initialising...\r"));
    QVERIFY(t.elapsed() >= 140);
}

void tst_K2Unit::refusalsAndWaits()
{
    TcpTestLink link;
    QVERIFY(link.up());
    auto unit = makeUnit({"refuse=pfl", "wait=1", "ver=1.35"});
    unit->attach(&link.port);
    // A refused word's sets, still its queries; no fader interlock before 1.36; the GPIO desk's interim line.
    link.ask(*unit, {"PFL:1,1", "PFL:1?", "FOL:1?", "GPI:1?"});
    QTRY_COMPARE(link.fromUnit, "NAK:\rPFL:1,0,0,0,0\rNAK:\rPlease Wait...\rGPI:1,0000" + QByteArray(80, '0') + "\r");
}

void tst_K2Unit::firmwareBoards()
{
    TcpTestLink link;
    QVERIFY(link.up());
    // With erase=30, DST: is answered with "Erasing..." and then ACK:, after which board 2 takes
    // firmware.
    auto unit = makeUnit({"erase=30"});
    unit->attach(&link.port);
    link.ask(*unit, {"DST:"});
    QTRY_COMPARE(link.fromUnit, QByteArray("Erasing...\rACK:\r"));
    QCOMPARE(unit->board, 2);
    link.fromUnit.clear();
    // The S9 record ends the board's programming: the unit answers "End of programming" and the
    // board goes back to 0.
    link.send("S1130000AB\r\nUID:\r\nS9030000FC\r\n");
    QTRY_COMPARE(link.fromUnit, QByteArray("End of programming\r"));
    // Lines while a board takes firmware are firmware, whatever they look like.
    QCOMPARE(unit->firmware2, (QList<QByteArray>{"S1130000AB", "UID:", "S9030000FC"}));
    QCOMPARE(unit->board, 0);

    TcpTestLink quiet;
    QVERIFY(quiet.up());
    // refuse=DST makes DST: get NAK:, and DWN: then starts an erase that is acknowledged. With
    // end=0, the S9 record is stored in firmware1 but no end notice is sent within the 50 ms.
    auto noEnd = makeUnit({"erase=0", "end=0", "refuse=DST"});
    noEnd->attach(&quiet.port);
    quiet.ask(*noEnd, {"DST:", "DWN:"});
    QTRY_COMPARE(quiet.fromUnit, QByteArray("NAK:\rErasing...\rACK:\r"));
    quiet.send("S9030000FC\r\n");
    QTest::qWait(50);
    QCOMPARE(noEnd->firmware1, QList<QByteArray>{"S9030000FC"});
    QCOMPARE(quiet.fromUnit, QByteArray("NAK:\rErasing...\rACK:\r"));
}

VOK_TEST_MAIN(tst_K2Unit)
} // namespace tst_k2unit

#include "tst_k2unit.moc"

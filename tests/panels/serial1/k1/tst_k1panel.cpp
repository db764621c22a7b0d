// The K1 panel in process, with a hand-driven clock and no port: the settings
// string between the unit and the controls, the ".k1c" configuration file,
// the rules of what may be written to the unit, and the block arithmetic of
// the firmware upload.
#include "link/manualclock.h"
#include "panels/serial1/k1/k1.h"
#include "platform/store/inifile.h"
#include "common/modal.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_k1panel {

namespace {

QString tmpPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The highest digit every field takes, and a pattern that differs field by field.
QString digitsWhere(const std::function<int(int field, int size)>& pick)
{
    QString s;
    for (int i = 0; i < K1Fields::Count; ++i) {
        const K1Field& f = K1Fields::all().at(i);
        const int size = f.list == K1List::Radio ? 2 : qMin(int(K1Fields::items(f.list).size()), 10);
        s.append(QChar(u'0' + pick(i, size)));
    }
    return s;
}

} // namespace

class TestK1Panel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldTable();
    void settingsStringRoundTrip_data();
    void settingsStringRoundTrip();
    void settingsReplyStopsAtFault();
    void outOfRangeDigitsRefused_data();
    void outOfRangeDigitsRefused();
    void unwritableFieldsAreNotSent_data();
    void unwritableFieldsAreNotSent();
    void configFileKeysAndDefaults();
    void configFileRefusals_data();
    void configFileRefusals();
    void replyRules();
    void anyByteClearsMisses();
    void blockArithmetic_data();
    void blockArithmetic();
    void blockRequestNumber_data();
    void blockRequestNumber();
    void blockReading();

private:
    TK1Frm* newPanel(bool factory = false)
    {
        auto* p = new TK1Frm(nullptr, factory, &m_clock);
        m_panels.append(p);
        return p;
    }
    // A settings reply as the unit sends it, for the head "RSU:".
    static void feedSettings(TK1Frm* panel, const QString& line)
    {
        panel->engine()->QueueCommand(QStringLiteral("RSU:"));
        panel->engine()->DispatchReply(line);
    }
    template <class T> static T* part(TK1Frm* p, const QString& name)
    {
        T* w = p->findChild<T*>(name);
        if (!w) qWarning("no part %s", qPrintable(name));
        return w;
    }

    ManualEngineClock m_clock;
    QList<QPointer<TK1Frm>> m_panels;
};

void TestK1Panel::init() { vok_test::modalFailures().clear(); }

void TestK1Panel::cleanup()
{
    for (const auto& p : m_panels) delete p.data();
    m_panels.clear();
}

void TestK1Panel::fieldTable()
{
    // 7 x 4 + 8 x 4 + 9 + 5 fields, every control on the pages under its name,
    // and 74 distinct keys in 10 sections.
    const QList<K1Field>& fields = K1Fields::all();
    QCOMPARE(fields.size(), 74);
    QCOMPARE(K1Fields::fileOrder().size(), 74);
    TK1Frm* p = newPanel();
    QSet<QString> keys;
    for (const K1Field& f : fields) {
        keys.insert(f.section + QLatin1Char('/') + f.key);
        if (f.list == K1List::Radio) {
            QVERIFY(part<QRadioButton>(p, f.name));
            QVERIFY(part<QRadioButton>(p, f.secondName));
        } else {
            QComboBox* list = part<QComboBox>(p, f.name);
            QVERIFY(list);
            QCOMPARE(list->currentIndex(), -1);   // nothing until the unit or a file says
        }
    }
    QCOMPARE(keys.size(), 74);
    QCOMPARE(fields.at(4).name, QString("Cfg1PflRemEn"));
    QCOMPARE(fields.at(28).name, QString("Cfg5Input"));
    QCOMPARE(fields.at(60).name, QString("Cfg9Input"));
    QCOMPARE(fields.at(73).secondName, QString("MeterVU"));
    QCOMPARE(part<QComboBox>(p, "Cfg1Input")->count(), 11);
    QCOMPARE(part<QComboBox>(p, "Cfg9TelRem")->count(), 6);
}

void TestK1Panel::settingsStringRoundTrip_data()
{
    QTest::addColumn<QString>("digits");
    QTest::newRow("factory") << QString(74, QLatin1Char('0'));
    QTest::newRow("highest") << digitsWhere([](int, int size) { return size - 1; });
    QTest::newRow("pattern") << digitsWhere([](int i, int size) { return (i * 7 + 3) % size; });
    QTest::newRow("alternate") << digitsWhere([](int i, int size) { return i % 2 ? size - 1 : 0; });
}

void TestK1Panel::settingsStringRoundTrip()
{
    // Unit -> controls -> settings string, and controls -> file -> fresh
    // controls -> settings string: the same 74 digits all the way.
    QFETCH(QString, digits);
    TK1Frm* from = newPanel();
    feedSettings(from, QStringLiteral("RSU:") + digits);
    QVERIFY(from->engine()->queue().isEmpty());   // accepted
    QCOMPARE(from->commState(), int(TK1Frm::csNormal));
    QCOMPARE(from->SettingsString(), digits);

    const QString path = tmpPath(QStringLiteral("roundtrip-%1.k1c").arg(QTest::currentDataTag()));
    QFile::remove(path);
    QVERIFY(from->SaveConfigFile(path));
    TK1Frm* to = newPanel();
    to->LoadConfigFile(path);
    QCOMPARE(to->SettingsString(), digits);

    // The file's own view: remote activity runs the other way from the
    // string ("0" = Enabled is 1 in the file), the meter the same way.
    const TIniFile ini(path);
    QCOMPARE(ini.ReadSections(), (QStringList{"Channel 1 Configuration", "Channel 2 Configuration",
                                              "Channel 3 Configuration", "Channel 4 Configuration",
                                              "Channel 5 Configuration", "Channel 6 Configuration",
                                              "Channel 7 Configuration", "Channel 8 Configuration",
                                              "Channel 9 Configuration", "Monitor Configuration"}));
    QCOMPARE(ini.ReadSection("Channel 1 Configuration"),
             (QStringList{"Input Mode", "PGM Button Mode", "REC Button Mode", "CUE/PFL Auto Cancel Mode",
                          "Input 1 Remote Mode", "Input 2 Remote Mode", "Remote Active on CUE/PFL"}));
    QCOMPARE(ini.ReadSection("Channel 9 Configuration").size(), 9);
    QCOMPARE(ini.ReadInteger("Channel 1 Configuration", "Remote Active on CUE/PFL", -9),
             digits.at(4) == QLatin1Char('0') ? 1 : 0);
    QCOMPARE(ini.ReadInteger("Channel 9 Configuration", "Input 1 Remote Mode", -9), digits.at(66).digitValue());
    QCOMPARE(ini.ReadInteger("Monitor Configuration", "Meter Display Mode", -9), digits.at(73).digitValue());
}

void TestK1Panel::settingsReplyStopsAtFault()
{
    // Column 20 (field 15) is no digit: fields 0..14 are applied, the rest
    // keep what they showed; the reply is still taken.
    TK1Frm* p = newPanel();
    const QString before = digitsWhere([](int, int size) { return size - 1; });
    feedSettings(p, QStringLiteral("RSU:") + before);
    QString garbled(74, QLatin1Char('0'));
    garbled[15] = QLatin1Char('X');
    feedSettings(p, QStringLiteral("RSU:") + garbled);
    QVERIFY(p->engine()->queue().isEmpty());
    QCOMPARE(p->commState(), int(TK1Frm::csNormal));
    QCOMPARE(p->SettingsString(), QString(15, QLatin1Char('0')) + before.mid(15));
    // A short reply applies what it holds.
    feedSettings(p, QStringLiteral("RSU:11"));
    QCOMPARE(p->SettingsString(), QStringLiteral("110") + QString(12, QLatin1Char('0')) + before.mid(15));
}

void TestK1Panel::outOfRangeDigitsRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QChar>("digit");
    QTest::addColumn<QString>("place");
    QTest::newRow("button mode 3 of 3") << "Cfg1Pgm" << QChar('3') << "Channel 1 - PGM Button Mode";
    QTest::newRow("line/USB input 9 of 7") << "Cfg5Input" << QChar('9') << "Channel 5 - Input Modes";
    QTest::newRow("clean feed 2 of 2") << "Cfg9CleanFeed" << QChar('2') << "Channel 9 - Talkback Clean Feed Mode";
    QTest::newRow("remote pair 2") << "Cfg1PflRemEn" << QChar('2') << "Channel 1 - Remotes Active";
    QTest::newRow("meter pair 9, the last field") << "MeterPPM" << QChar('9') << "Monitor - Meter Display Type";
}

void TestK1Panel::outOfRangeDigitsRefused()
{
    // A digit its field cannot take leaves that control as it was and is
    // logged; the fields around it are read; nothing goes to the unit.
    QFETCH(QString, control);
    QFETCH(QChar, digit);
    QFETCH(QString, place);
    int field = -1;
    for (int i = 0; i < K1Fields::Count; ++i)
        if (K1Fields::all().at(i).name == control) field = i;
    QVERIFY(field >= 0);
    TK1Frm* p = newPanel();
    const QString before = digitsWhere([](int i, int size) { return (i * 7 + 3) % size; });
    const QString after = digitsWhere([](int i, int size) { return ((i * 7 + 3) % size + 1) % size; });
    feedSettings(p, QStringLiteral("RSU:") + before);
    QStringList log;
    connect(p->engine(), &DeviceEngine::logLine, p, [&log](const QString& text, int) { log << text; });
    QString hostile = after;
    hostile[field] = digit;
    feedSettings(p, QStringLiteral("RSU:") + hostile);
    QString expected = after;
    expected[field] = before.at(field);
    QCOMPARE(p->SettingsString(), expected);
    QVERIFY(p->engine()->queue().isEmpty());
    QCOMPARE(p->commState(), int(TK1Frm::csNormal));
    const QStringList refusals = log.filter("out of range refused");
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(place) && refusals.first().endsWith(QStringLiteral(" = ") + digit),
             qPrintable(refusals.first()));
}

void TestK1Panel::unwritableFieldsAreNotSent_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fault");
    // Index 10 has two digits: written, it would shift every later field.
    QTest::newRow("entry 10") << "Cfg1Input" << 10 << "Channel 1 - Input Modes";
    QTest::newRow("no selection") << "GuestAutoPfl" << -1 << "Monitor - Guest Headphone";
    QTest::newRow("digit past the list") << "Cfg9CleanFeed" << -1 << "Channel 9 - Talkback Clean Feed Mode";
}

void TestK1Panel::unwritableFieldsAreNotSent()
{
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QString, fault);
    TK1Frm* p = newPanel();
    QString digits(74, QLatin1Char('0'));
    if (QByteArray(QTest::currentDataTag()) == "digit past the list") digits[64] = QLatin1Char('7');
    feedSettings(p, QStringLiteral("RSU:") + digits);
    if (index != -1 || QByteArray(QTest::currentDataTag()) == "no selection")
        part<QComboBox>(p, control)->setCurrentIndex(index);
    QCOMPARE(part<QComboBox>(p, control)->currentIndex(), index);

    QString why;
    QCOMPARE(p->SettingsString(&why), QString());
    QVERIFY2(why.startsWith(fault), qPrintable(why));

    // Save Settings says so and queues nothing.
    QString heading;
    vok_test::answerModal([&heading](QWidget* box) {
        if (auto* l = box->findChild<QLabel*>("Label1")) heading = l->text();
        vok_test::clickButtonNamed(box, "OKBtn");
    });
    p->SaveSettingsButtonClick();
    QVERIFY(p->engine()->queue().isEmpty());
    QCOMPARE(heading, QString("The settings have not been sent to the unit."));
    QVERIFY(vok_test::modalFailures().isEmpty());
}

void TestK1Panel::configFileKeysAndDefaults()
{
    TK1Frm* p = newPanel();
    const QString start = digitsWhere([](int i, int size) { return (i * 7 + 3) % size; });
    feedSettings(p, QStringLiteral("RSU:") + start);

    // Only the meter key: only the meter pair changes.
    const QString meterOnly = tmpPath("meter-only.k1c");
    QFile::remove(meterOnly);
    QVERIFY(TIniFile(meterOnly).WriteInteger("Monitor Configuration", "Meter Display Mode", 1));
    p->LoadConfigFile(meterOnly);
    QString expected = start;
    expected[73] = QLatin1Char('1');
    QCOMPARE(p->SettingsString(), expected);

    // Remote activity: 0 is Disabled, any other integer Enabled; -1 clears
    // the list.
    const QString odd = tmpPath("odd.k1c");
    QFile::remove(odd);
    {
        TIniFile ini(odd);
        ini.WriteString("Channel 2 Configuration", "Remote Active on CUE/PFL", "0");
        ini.WriteString("Channel 3 Configuration", "Remote Active on CUE/PFL", "7");
        ini.WriteString("channel 4 configuration", "pgm button mode", "2");       // names ignore case
        ini.WriteString("Channel 6 Configuration", "Input Mode", "-1");           // no selection
    }
    QVERIFY(p->LoadConfigFile(odd));
    QVERIFY(part<QRadioButton>(p, "Cfg2PflRemDis")->isChecked());
    QVERIFY(part<QRadioButton>(p, "Cfg3PflRemEn")->isChecked());
    QCOMPARE(part<QComboBox>(p, "Cfg4Pgm")->currentIndex(), 2);
    QCOMPARE(part<QComboBox>(p, "Cfg5Pgm")->currentIndex(), start.at(29).digitValue());   // not in the file: kept
    QCOMPARE(part<QComboBox>(p, "Cfg6Input")->currentIndex(), -1);

    // A list without a selection is saved as -1; saving over a file keeps
    // its other sections and replaces the keys.
    const QString path = tmpPath("over.k1c");
    QFile::remove(path);
    {
        TIniFile ini(path);
        ini.WriteString("Notes", "Studio", "3");
        ini.WriteString("Channel 1 Configuration", "Input Mode", "9");
    }
    QVERIFY(p->SaveConfigFile(path));
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString("Notes", "Studio", ""), QString("3"));
    QCOMPARE(ini.ReadInteger("Channel 1 Configuration", "Input Mode", -9), start.at(0).digitValue());
    QCOMPARE(ini.ReadString("Channel 6 Configuration", "Input Mode", ""), QString("-1"));
    QCOMPARE(ini.ReadSection("Channel 1 Configuration").size(), 7);

    // A file that cannot be written reports its name.
    QString error;
    QVERIFY(!p->SaveConfigFile(QStringLiteral("/proc/vok-no-such/x.k1c"), &error));
    QCOMPARE(error, QString("Unable to write to /proc/vok-no-such/x.k1c"));
}

void TestK1Panel::configFileRefusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("cfg7Input");   // what the file gives channel 7's input mode, when taken

    const QByteArray ch7 = "[Channel 7 Configuration]\r\nInput Mode=";
    QTest::newRow("empty: nothing to take") << QByteArray() << false << 0;
    QTest::newRow("index in the list") << ch7 + "2\r\n" << true << 2;
    QTest::newRow("index past the list") << ch7 + "12\r\n" << false << 0;
    QTest::newRow("index below -1") << ch7 + "-2\r\n" << false << 0;
    QTest::newRow("hexadecimal huge") << ch7 + "0x7FFFFFFF\r\n" << false << 0;
    QTest::newRow("no whole number") << ch7 + "1x\r\n" << false << 0;
    QTest::newRow("truth value no number") << QByteArray("[Channel 2 Configuration]\r\nRemote Active on CUE/PFL=yes\r\n")
                                          << false << 0;
    QTest::newRow("cut off in the value") << ch7 + "1" << true << 1;
    QTest::newRow("cut off in the header") << QByteArray("[Channel 7 Confi") << false << 0;
    QTest::newRow("binary") << QByteArray("\0\xff\xfe[\x01]=\0\r\n", 9) << false << 0;
    QTest::newRow("section smuggled into a value")
        << ch7 + "1\r\n[Channel 7 Configuration]\r\nInput Mode=9\r\n" << true << 1;
    QTest::newRow("oversized") << ch7 + "1\r\n" + QByteArray(K1Fields::MaxConfigFileSize, ';') << false << 0;
}

void TestK1Panel::configFileRefusals()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, taken);
    QList<int> values{1, 2, 3};
    QString why;
    QCOMPARE(K1Fields::readConfig(file, values, &why), taken);
    QCOMPARE(why.isEmpty(), taken);
    int cfg7Input = 0;
    for (int i = 0; i < K1Fields::all().size(); ++i)
        if (K1Fields::all().at(i).name == QLatin1String("Cfg7Input")) cfg7Input = i;
    if (taken) {
        QCOMPARE(values.size(), K1Fields::Count);
        QTEST(values.at(cfg7Input), "cfg7Input");
    } else {
        QCOMPARE(values, (QList<int>{1, 2, 3}));   // untouched

        // Through the panel: a refused file changes no control.
        TK1Frm* p = newPanel();
        const QString start = digitsWhere([](int i, int size) { return (i * 5 + 1) % size; });
        feedSettings(p, QStringLiteral("RSU:") + start);
        const QString path = tmpPath(QStringLiteral("refused-%1.k1c").arg(QTest::currentDataTag()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        QString error;
        QVERIFY(!p->LoadConfigFile(path, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(p->SettingsString(), start);
    }
}

void TestK1Panel::replyRules()
{
    TK1Frm* p = newPanel();
    DeviceEngine* e = p->engine();
    feedSettings(p, QStringLiteral("RSU:") + QString(74, QLatin1Char('0')));
    const QString write = QStringLiteral("WSU:") + QString(74, QLatin1Char('0'));

    // "ERR" and "NAK" do not answer a settings write; "ACK" with or without
    // a colon does and shows normal communication.
    p->ShowCommState(TK1Frm::csLoadingConfiguration);
    e->QueueCommand(write);
    e->DispatchReply("ERR:3");
    e->DispatchReply("NAK");
    QCOMPARE(e->queue(), QStringList{write});
    QCOMPARE(p->commState(), int(TK1Frm::csLoadingConfiguration));
    e->DispatchReply("ACK");
    QVERIFY(e->queue().isEmpty());
    QCOMPARE(p->commState(), int(TK1Frm::csNormal));

    // "DSU:" answered "ACK" reads the settings again.
    e->QueueCommand("DSU:");
    e->DispatchReply("ACK:");
    QCOMPARE(e->queue(), QStringList{"RSU:"});
    e->clearQueue();

    // A serial-number write is settled by "ACK"/"NAK" alone; "ERR" is no answer.
    e->QueueCommand("WSN:0000123");
    e->DispatchReply("ERR:");
    QCOMPARE(e->queue().size(), 1);
    e->DispatchReply("NAK");
    QVERIFY(e->queue().isEmpty());

    // A short serial reply is cut at its end, never padded with the line end.
    e->QueueCommand("SER:");
    e->DispatchReply("SER:12");
    QCOMPARE(p->SerialLabel->text(), QString("QV12"));
    QCOMPARE(e->queue(), QStringList{"RSU:"});
    e->clearQueue();

    // Any line is the version reply; "BOOT" anywhere means bootstrap.
    e->QueueCommand("VER:");
    e->DispatchReply("XVER:B120 V2.16");
    QCOMPARE(p->BasecodeLabel->text(), QString(":B12"));   // columns 5 to 8, whatever they hold
    QCOMPARE(e->queue(), QStringList{"SER:"});
    e->clearQueue();
    e->QueueCommand("VER:");
    e->DispatchReply("BOOT:B7A1");
    QCOMPARE(p->BasecodeLabel->text(), QString("B7A1"));
    QCOMPARE(p->FirmwareLabel->text(), QString("N/A"));
    QCOMPARE(p->commState(), int(TK1Frm::csBootstrap));
    QVERIFY(e->queue().isEmpty());
    QVERIFY(!p->settingsLoaded());

    // Not uploading: a "DWN:" line is only matched against the head.
    e->QueueCommand("SRQ:");
    e->DispatchReply("DWN:000");
    QCOMPARE(e->queue(), QStringList{"SRQ:"});
}

void TestK1Panel::anyByteClearsMisses()
{
    // Two unanswered polls, then a stray byte: the count starts again, so a
    // third unanswered poll does not reach the limit.
    TK1Frm* p = newPanel();
    DeviceEngine* e = p->engine();
    for (int i = 0; i < 2; ++i) {
        e->QueueCommand("SRQ:");
        e->TimeoutTimerTimer();
    }
    QCOMPARE(e->missCount(), 2);
    e->ReceiveData("\n");
    QCOMPARE(e->missCount(), 0);
    e->QueueCommand("SRQ:");
    e->TimeoutTimerTimer();
    e->ReceiveData("SR");   // part of a line clears it too
    QCOMPARE(e->missCount(), 0);
}

void TestK1Panel::blockArithmetic_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("announcement");
    QTest::newRow("empty") << qint64(0) << 0 << "DWN:000";
    QTest::newRow("one byte") << qint64(1) << 1 << "DWN:001";
    QTest::newRow("one block") << qint64(512) << 1 << "DWN:001";
    QTest::newRow("1000") << qint64(1000) << 2 << "DWN:002";
    QTest::newRow("1024") << qint64(1024) << 2 << "DWN:002";
    QTest::newRow("200 blocks") << qint64(200 * 512) << 200 << "DWN:0C8";
}

void TestK1Panel::blockArithmetic()
{
    QFETCH(qint64, size);
    QFETCH(int, blocks);
    QFETCH(QString, announcement);
    const QString path = tmpPath(QStringLiteral("K1-%1.dwn").arg(size));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, '\x5a'));
    }
    K1BlockUpload u;
    QVERIFY(u.start(path));
    QCOMPARE(u.blockCount(), blocks);
    QCOMPARE(u.announcement(), announcement);
}

void TestK1Panel::blockRequestNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("block");
    QTest::newRow("00A") << "DWN:00A" << 10;
    QTest::newRow("1F then line end") << "DWN:1F" << 31;
    QTest::newRow("text before") << "K1 ASKS DWN:0C8" << 200;
    QTest::newRow("first DWN counts") << "DWN:002 DWN:003" << 2;
    QTest::newRow("leading spaces") << "DWN: 7" << 7;
    QTest::newRow("no digits") << "DWN:" << 0;
    QTest::newRow("no hex digits") << "DWN:G12" << 0;
}

void TestK1Panel::blockRequestNumber()
{
    QFETCH(QString, line);
    QFETCH(int, block);
    QVERIFY(K1BlockUpload::isRequest(line));
    QCOMPARE(K1BlockUpload::requestedBlock(line), block);
}

void TestK1Panel::blockReading()
{
    const QString path = tmpPath("K1-read.dwn");
    QByteArray data;
    for (int i = 0; i < 1000; ++i) data.append(char(i * 37));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    K1BlockUpload u;
    QVERIFY(u.start(path));
    QByteArray block;
    QCOMPARE(u.readBlock(1, &block), K1BlockUpload::Failure::None);
    QCOMPARE(block, data.mid(512));   // the rest of the file: 488 bytes
    QCOMPARE(u.readBlock(0, &block), K1BlockUpload::Failure::None);
    QCOMPARE(block, data.left(512));
    // Past the end: nothing, and a failure, never 512 bytes of whatever.
    QCOMPARE(u.readBlock(2, &block), K1BlockUpload::Failure::PastEnd);
    QVERIFY(block.isEmpty());
    // The file shortened or gone since the start: a failure, not old bytes.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data.left(700));
    }
    QCOMPARE(u.readBlock(1, &block), K1BlockUpload::Failure::CannotRead);
    QVERIFY(block.isEmpty());
    QFile::remove(path);
    QCOMPARE(u.readBlock(0, &block), K1BlockUpload::Failure::CannotRead);
    // Too many blocks for a three-digit number, and a file that is not there.
    K1BlockUpload::Failure why;
    QVERIFY(!u.start(tmpPath("no-such.dwn"), &why));
    QCOMPARE(why, K1BlockUpload::Failure::CannotOpen);
    const QString big = tmpPath("K1-big.dwn");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(0xFFF) * 512 + 1));
    }
    QVERIFY(!u.start(big, &why));
    QCOMPARE(why, K1BlockUpload::Failure::TooLarge);
    QFile::remove(big);
}

VOK_TEST_MAIN(TestK1Panel)
} // namespace tst_k1panel

#include "tst_k1panel.moc"

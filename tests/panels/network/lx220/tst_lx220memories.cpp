// The LX-220's stored metadata configurations against a simulated LX-220
// with firmware 2.1.8 on loopback TCP, on the hand-driven clock: the names
// and the nine reads of a selection, the working copy shown and edited on the
// Metadata Configs page, its three questions, the save as "WMM:" lines per
// program tab, the rename through "WMN:" and the copies with "SMM:"/"LMM:".
#include <QTest>

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/network/lx220/lx220.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "sim/models/lx220.h"
#include "../netpanelcheck.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>

#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_lx220memories {

using net_test::shown;

namespace {
const QString kLan = QStringLiteral("10.21.0.23");

// The program configuration whose name gives count program tabs.
int configWithPrograms(const TLX220Frm* panel, int count)
{
    const QStringList names = panel->ComMeta.progcfg.Names();
    for (int i = 0; i < names.size(); ++i)
        if (AesParts::ProgramTabs(names[i]).size() == count) return i;
    return -1;
}

QStringList nineReads(int n)
{
    QStringList out{QStringLiteral("RMM:%1,0").arg(n)};
    for (int p = 0; p < 8; ++p) out << QStringLiteral("RMM:%1,1,%2").arg(n).arg(p);
    return out;
}
} // namespace

class TestLX220Memories : public QObject, public net_test::NetPanelRig<TLX220Frm, Lx220Unit> {
    Q_OBJECT
public:
    TestLX220Memories() : NetPanelRig(kLan, QStringLiteral("Encoder 4")) {}

private slots:
    void initTestCase() { loadPlugin("LX220.vok"); }
    void init() { initRig(); }
    void cleanup() { tearDownRig(); }

    // "RMN:" fills both lists (missing fields give empty names), selects the
    // first memory and queues its nine reads.
    void names_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("eight") << "RMN:A,B,C,D,E,F,G,H" << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"};
        QTest::newRow("three") << "RMN:News,Film,Drama" << QStringList{"News", "Film", "Drama", "", "", "", "", ""};
    }
    void names()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, names);
        loggedIn();
        m_unit->setSilent(true);
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        m_lx->QueueCommand("RMN:");
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        QVERIFY(e->replyOutstanding());
        e->DispatchReply(reply);
        QCOMPARE(m_lx->MemoryNames(), names);
        for (QComboBox* l : {m_lx->MetaCfgComboBox, m_lx->MetaCfgControlComboBox}) {
            QCOMPARE(l->count(), 8);
            QCOMPARE(l->currentIndex(), 0);
            QCOMPARE(l->itemText(2), names[2]);
        }
        QCOMPARE(e->queue(), nineReads(0));
        QCOMPARE(m_lx->MetaCfgNameEdit->text(), names[0]);
    }

    // A memory read shows its values; edits live in the working copy across
    // tab changes; Save asks and sends one common line and one line per
    // program tab (an empty text gives two commas), which the unit takes.
    void editAndSave()
    {
        loggedIn();
        const int three = configWithPrograms(m_lx, 3);
        QVERIFY(three >= 0);
        Lx220Unit::Memory& m = m_unit->memory[2];
        m.pgmCfg = three;
        m.frameRate = 3;
        m.text = {"One", "", "Three"};
        for (auto& values : m.program) values = {0x1B, 2, 1, 0, 1, 1, 1, 1, 0, 1, 5, 1, 0, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1};
        selectAndRead(2);
        QCOMPARE(m_lx->MetaCfgTabControl->count(), 3);
        QCOMPARE(m_lx->MetaCfgTabControl->currentIndex(), 0);
        QCOMPARE(m_lx->Cfgframe_rate_codeComboBox->currentText(), QString("25/50 fps"));
        QCOMPARE(m_lx->Cfgprogram_textEdit->text(), QString("One"));
        QVERIFY(!m_lx->storedConfig().modified);
        QVERIFY(m_lx->MetaCfgSaveBtn->isHidden());

        m_unit->clearRecords();
        // Program 3's dialnorm, then away to program 2 and back.
        m_lx->MetaCfgTabControl->setCurrentIndex(2);
        QCOMPARE(m_lx->Cfgprogram_textEdit->text(), QString("Three"));
        choose("CfgdialnormComboBox", 0x10);
        QVERIFY(m_lx->storedConfig().modified);
        QVERIFY(!m_lx->MetaCfgSaveBtn->isHidden() && !m_lx->MetaCfgCancelBtn->isHidden());
        m_lx->MetaCfgTabControl->setCurrentIndex(1);
        QCOMPARE(shown(m_lx, "CfgdialnormComboBox"), shown(m_lx, "CfgdialnormComboBox").section('=', 0, 0) + "=" +
                                                         m_lx->findChild<QComboBox*>("CfgdialnormComboBox")->itemText(0x1B));
        m_lx->MetaCfgTabControl->setCurrentIndex(2);
        QCOMPARE(m_lx->findChild<QComboBox*>("CfgdialnormComboBox")->currentIndex(), 0x10);
        // Unticking the production information hides its lists and stores 0.
        auto* api = m_lx->findChild<TdxfCheckBox*>("CfgaudprodieCheckBox");
        QVERIFY(api->Checked());
        QTest::mouseClick(api, Qt::LeftButton);
        QVERIFY(m_lx->findChild<QGroupBox*>("CfgaudprodieGroupBox")->isHidden());
        QCOMPARE(int(m_lx->storedConfig().values[2][9]), 0);
        // The page while edited, with the description box open; a picture
        // when VOK_SCREENSHOT_DIR is set.
        QTest::mouseClick(m_lx->EditMetaCfgNameBtn, Qt::LeftButton);
        VOK_VERIFY_TEXT_FITS(m_lx);
        if (const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR"); !dir.isEmpty())
            m_lx->grab().save(dir + "/lx220-metacfg-edited.png");
        QTest::mouseClick(m_lx->MetaCfgNameCancelBtn, Qt::LeftButton);
        QVERIFY(m_lx->MetaCfgDescGroupBox->isHidden());
        choose("Cfgframe_rate_codeComboBox", 4);   // "30/60 fps"
        QCOMPARE(int(m_lx->storedConfig().frameRate), 5);
        QVERIFY(m_clock->run(500));
        QVERIFY(m_unit->receivedLines().filter(QRegularExpression("^W")).isEmpty());   // nothing sent before Save

        m_messages.clear();
        QTest::mouseClick(m_lx->MetaCfgSaveBtn, Qt::LeftButton);
        QCOMPARE(m_messages, QStringList{"Saving Configuration."});
        QVERIFY(!m_lx->storedConfig().modified);
        QVERIFY(m_lx->MetaCfgSaveBtn->isHidden());
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        const QString tail = ",1B,2,1,0,1,1,1,1,0,1,5,1,0,1,2,2,2,2,1,1,1,1,1,1";
        const QStringList sent = m_unit->receivedLines().filter("WMM:");
        QCOMPARE(sent, (QStringList{QStringLiteral("WMM:2,0,%1,5,0").arg(QString::number(three, 16).toUpper()), "WMM:2,1,0,One" + tail,
                                    "WMM:2,1,1," + tail, "WMM:2,1,2,Three,10,2,1,0,1,1,1,1,0,0,5,1,0,1,2,2,2,2,1,1,1,1,1,1"}));
        QCOMPARE(m_unit->memory[2].frameRate, 5);
        QCOMPARE(m_unit->memory[2].program[2][0], 0x10);
    }

    // With the copy modified, choosing another memory asks first: Cancel
    // keeps the memory and queues nothing; Cancel changes (OK) reads the
    // memory again and drops the edit.
    void modifiedCopyAsks()
    {
        loggedIn();
        selectAndRead(1);
        choose("CfgdialnormComboBox", 3);
        m_lx->engine()->holdLink();
        m_lx->engine()->clearQueue();
        m_dismisser->stop();
        QString asked;
        serial1_test::onNextModal([&asked](QWidget* box) {
            asked = box->findChild<QLabel*>("Label1")->text();
            serial1_test::press(box, "CancelBtn");
        });
        m_lx->MetaCfgComboBox->setCurrentIndex(5);
        QCOMPARE(asked, QString("Loading Config."));
        QCOMPARE(m_lx->MetaCfgComboBox->currentIndex(), 1);
        QCOMPARE(m_lx->selectedMemory(), 1);
        QVERIFY(m_lx->engine()->queue().isEmpty());
        QVERIFY(m_lx->storedConfig().modified);

        serial1_test::onNextModal([&asked](QWidget* box) {
            asked = box->findChild<QLabel*>("Label1")->text();
            serial1_test::press(box, "OKBtn");
        });
        QTest::mouseClick(m_lx->MetaCfgCancelBtn, Qt::LeftButton);
        QCOMPARE(asked, QString("Cancel changes."));
        QCOMPARE(m_lx->engine()->queue(), nineReads(1));
        QVERIFY(!m_lx->storedConfig().modified);
        m_dismisser->start();
        m_lx->engine()->releaseLink();
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        QCOMPARE(m_lx->findChild<QComboBox*>("CfgdialnormComboBox")->currentIndex(), int(m_unit->memory[1].program[0][0]));
    }

    // A rename goes out as "WMN:" after its question; the unit's answer
    // decides: ACK renames in both lists and closes the box, ERR and NAK
    // leave everything (NAK ends the rename at once).
    void rename_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("ACK") << "ACK:" << true;
        QTest::newRow("ERR") << "ERR:3" << false;
        QTest::newRow("NAK") << "NAK:" << false;
    }
    void rename()
    {
        QFETCH(QString, answer);
        QFETCH(bool, renamed);
        loggedIn();
        selectAndRead(3);
        const QString before = m_lx->MetaCfgComboBox->itemText(3);
        QTest::mouseClick(m_lx->EditMetaCfgNameBtn, Qt::LeftButton);
        QVERIFY(!m_lx->MetaCfgDescGroupBox->isHidden());
        // The edit takes no comma; the name stays one field of "RMN:".
        m_lx->MetaCfgNameEdit->clear();
        QTest::keyClicks(m_lx->MetaCfgNameEdit, "Late, News");
        QCOMPARE(m_lx->MetaCfgNameEdit->text(), QString("Late News"));

        m_unit->setSilent(true);
        DeviceEngine* e = m_lx->engine();
        e->clearQueue();
        m_messages.clear();
        QTest::keyClick(m_lx->MetaCfgNameEdit, Qt::Key_Return);
        QCOMPARE(m_messages, QStringList{"Saving Description"});
        QCOMPARE(e->queue(), QStringList{"WMN:3,Late News"});
        e->IndicatorTimerTimer();
        e->StatusTimerTimer();
        QVERIFY(e->replyOutstanding());
        e->DispatchReply(answer);
        QVERIFY(e->queue().isEmpty());
        const QString now = renamed ? QString("Late News") : before;
        QCOMPARE(m_lx->MetaCfgComboBox->itemText(3), now);
        QCOMPARE(m_lx->MetaCfgControlComboBox->itemText(3), now);
        QCOMPARE(m_lx->MemoryNames().value(3), now);
        QCOMPARE(m_lx->MetaCfgComboBox->currentIndex(), 3);
        QCOMPARE(m_lx->MetaCfgDescGroupBox->isHidden(), renamed);
    }

    // The copies between the internal metadata and a memory ask first and
    // send the memory chosen in the Configurations box; a text the builder
    // refuses (not plain ASCII) sends nothing.
    void copiesAndRefusals()
    {
        loggedIn();
        m_unit->setSilent(true);
        DeviceEngine* e = m_lx->engine();
        e->holdLink();
        e->clearQueue();
        m_lx->MetaCfgControlComboBox->setCurrentIndex(6);
        m_messages.clear();
        QTest::mouseClick(m_lx->MetaCfgSaveActBtn, Qt::LeftButton);
        QTest::mouseClick(m_lx->MetaCfgLoadActBtn, Qt::LeftButton);
        QCOMPARE(m_messages, (QStringList{"Saving Active Configuration", "Loading Active Configuration"}));
        QCOMPARE(e->queue(), (QStringList{"SMM:6", "LMM:6"}));
        e->clearQueue();
        m_lx->MetaCfgControlComboBox->setCurrentIndex(-1);
        QTest::mouseClick(m_lx->MetaCfgLoadActBtn, Qt::LeftButton);
        QVERIFY(e->queue().isEmpty());

        m_lx->MetaCfgNameEdit->setText(QString::fromUtf8("Caf\u00e9"));
        m_lx->MetaCfgNameSaveBtnClick();
        QVERIFY(e->queue().isEmpty());
        e->releaseLink();
    }

private:
    void loggedIn()
    {
        Lx220Unit* unit = unitOnTcp();
        unit->version = "2.1.8";
        for (int n = 0; n < 8; ++n) unit->memory[n].name = QByteArray("Memory ") + QByteArray::number(n + 1);
        open(unit);
        QVERIFY(runUntil([this] { return m_lx->loginOpen(); }, 20000));
        submit("admin", "admin", false);
        QVERIFY(runUntil([this] { return !m_lx->firstLoad() && m_lx->writeAccess(); }, 30000));
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
        m_lx->PageControl->setCurrentWidget(m_lx->EncoderTabSheet);
        m_lx->EncoderPageControl->setCurrentWidget(m_lx->MetaCfgTabSheet);
    }
    // The user picks memory n; its nine reads answered.
    void selectAndRead(int n)
    {
        m_lx->MetaCfgComboBox->setCurrentIndex(n);
        QCOMPARE(m_lx->selectedMemory(), n);
        QVERIFY(runUntil([this] { return m_lx->engine()->queue().isEmpty(); }, 5000));
    }
    // The user chooses item of the list called name.
    void choose(const char* name, int item)
    {
        auto* l = m_lx->findChild<QComboBox*>(name);
        QVERIFY(l);
        l->setCurrentIndex(item);
        emit l->activated(item);
    }
};

VOK_TEST_MAIN(TestLX220Memories)
} // namespace tst_lx220memories

#include "tst_lx220memories.moc"

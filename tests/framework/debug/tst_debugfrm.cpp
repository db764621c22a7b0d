// The debug log window: filters, the line cap, time stamps, the command line,
// saving and masking of secrets, in each build.
#include "common/modal.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcfancyform.h"
#include "framework/debug/debugfrm.h"
#include "framework/tdevice/tdevice.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_debugfrm {

namespace {

// A panel that records what the debug window queues on it.
class RecordingPanel : public TDevice {
public:
    using TDevice::TDevice;
    // Each QueueCommand call appends here, so send() can compare exactly what was queued.
    QStringList queued;
    void QueueCommand(const QString& command) override { queued << command; }
};

// Maps a row's build name to its options; any other name, such as "full", falls back to Full().
TDebugOptions BuildNamed(const QString& name)
{
    if (name == "network")
        return TDebugOptions::Network();
    if (name == "network-upper")
        return TDebugOptions::Network(true);
    if (name == "lx290")
        return TDebugOptions::LX290();
    if (name == "launcher")
        return TDebugOptions::Launcher();
    return TDebugOptions::Full();
}

// A fixed clock makes every stamp 14:03:07.045, so saved files and lines compare exactly.
QTime FixedClock() { return QTime(14, 3, 7, 45); }

// The text part of each log line, without its time stamp.
QStringList Texts(const TDebugFrm& dbg)
{
    QStringList texts;
    for (const QString& line : dbg.Lines())
        texts << line.mid(QStringLiteral("hh:mm:ss.zzz : ").size());
    return texts;
}

QString TmpDir()
{
    // VOK_TEST_TMP overrides the system temp folder; mkpath creates the folder if it is missing,
    // so later writes can open files there.
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

class TstDebugFrm : public QObject {
    Q_OBJECT
private slots:
    // The watchdog is installed once; cleanup() fails the test with the joined messages whenever
    // it has recorded any.
    void initTestCase() { vok_test::installModalWatchdog(); }
    void cleanup() { QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; "))); }

    void filters_data();
    void filters();
    void filtersActOnlyOnLaterLines();
    void clickingABoxTogglesItsFilter();
    void lineFormat_data();
    void lineFormat();
    void keepsAtMost501Lines();
    void hiddenLogShowsWhenOpened();
    void buildComponents();
    void send_data();
    void send();
    void sendWithoutQueueCommandOwner();
    void commandLineVisibility();
    void closeHidesAndKeepsLog();
    void clearEmptiesLog();
    void saveWritesLines();
    void saveErrorIsReportedAndLogStays();
    void secretsAreMaskedBeforeStored();
    void activationColoursCaption();
    void dragProposesEveryMove();
    void shapedFromItsPicture();
    void screenshot();
};

void TstDebugFrm::filters_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("unchecked");   // boxes cleared, comma-separated
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("shown");

    // Category 0 lines follow cbTx and category 1 lines follow cbRx, unless a prefix rule of the
    // build takes over.
    QTest::newRow("all checked") << "full" << "" << "Tx: UID:" << 0 << true;
    QTest::newRow("Tx off drops sent line") << "full" << "cbTx" << "Tx: UID:" << 0 << false;
    QTest::newRow("Rx off drops received line") << "full" << "cbRx" << "Rx: UID:LX-190" << 1 << false;
    QTest::newRow("Tx off keeps received line") << "full" << "cbTx" << "Rx: UID:LX-190" << 1 << true;
    // With cbTx off the LCK line still shows: in the full build an LCK: prefix is decided by cbLCK
    // instead of Tx.
    QTest::newRow("LCK line needs only LCK") << "full" << "cbTx" << "Tx: LCK:1" << 0 << true;
    QTest::newRow("LCK off drops LCK line") << "full" << "cbLCK" << "Tx: LCK:1" << 0 << false;
    QTest::newRow("LCK off drops received LCK") << "full" << "cbLCK" << "Rx: LCK:1" << 1 << false;
    // Lower-case lck: does not count as the prefix, so only cbTx applies, and it is on.
    QTest::newRow("LCK prefix is case-sensitive") << "full" << "cbLCK" << "Tx: lck:1" << 0 << true;
    // In the full build received STA: lines are tied to cbSRQ.
    QTest::newRow("STA needs SRQ") << "full" << "cbSRQ" << "Rx: STA:01" << 1 << false;
    QTest::newRow("SRQ prefix needs SRQ") << "full" << "cbSRQ" << "Tx: SRQ:1" << 0 << false;
    QTest::newRow("SRQ off keeps other sent line") << "full" << "cbSRQ" << "Tx: FRQ:02" << 0 << true;
    // Category 2 goes by cbOther alone, even with an LCK: prefix: clearing Rx and Tx keeps the
    // line, clearing Other drops it.
    QTest::newRow("category 2 LCK line needs Other") << "full" << "cbOther" << "Rx: LCK:1" << 2 << false;
    QTest::newRow("category 2 LCK line, both on") << "full" << "cbRx,cbTx" << "Rx: LCK:1" << 2 << true;
    QTest::newRow("Other off drops event") << "full" << "cbOther" << "Port opened" << 2 << false;
    // Category 3 lines are polling and follow cbSRQ whatever their text.
    QTest::newRow("SRQ off drops polling") << "full" << "cbSRQ" << "Tx: CSD:" << 3 << false;
    // A category with no rule is shown even with every box cleared.
    QTest::newRow("unknown category passes") << "full" << "cbTx,cbRx,cbOther,cbSRQ,cbLCK" << "x" << 7 << true;

    // The network build has no LCK box, so an LCK: line falls back to cbTx.
    QTest::newRow("network: LCK line follows Tx") << "network" << "cbTx" << "Tx: LCK:1" << 0 << false;
    QTest::newRow("network: LCK line with Tx on") << "network" << "" << "Tx: LCK:1" << 0 << true;
    // Neither STA: nor SRQ: is special in the network build; only category 3 still follows cbSRQ.
    QTest::newRow("network: no STA rule") << "network" << "cbSRQ" << "Rx: STA:01" << 1 << true;
    QTest::newRow("network: no SRQ rule") << "network" << "cbSRQ" << "Tx: SRQ:1" << 0 << true;
    QTest::newRow("network: SRQ off drops polling") << "network" << "cbSRQ" << "Tx: SRQ:1" << 3 << false;

    // lx290 keeps the SRQ: prefix rule but has neither the STA: rule nor the LCK: rule.
    QTest::newRow("lx290: SRQ prefix needs SRQ") << "lx290" << "cbSRQ" << "Tx: SRQ:1" << 0 << false;
    QTest::newRow("lx290: no STA rule") << "lx290" << "cbSRQ" << "Rx: STA:01" << 1 << true;
    QTest::newRow("lx290: no LCK rule") << "lx290" << "cbTx" << "Tx: LCK:1" << 0 << false;
}

void TstDebugFrm::filters()
{
    QFETCH(QString, build);
    QFETCH(QString, unchecked);
    QFETCH(QString, text);
    QFETCH(int, category);
    QFETCH(bool, shown);

    TDebugFrm dbg(nullptr, BuildNamed(build));
    // SkipEmptyParts turns an empty column into no boxes at all, rather than one box with an empty
    // name.
    for (const QString& name : unchecked.split(',', Qt::SkipEmptyParts)) {
        auto* box = dbg.findChild<TdxfCheckBox*>(name);
        // A box name missing in this build fails the row and reports that name.
        QVERIFY2(box, qPrintable(name));
        box->SetChecked(false);
    }
    // The filter is applied as the line arrives, so the single line is either stored or never
    // stored.
    dbg.AddLine(text, qint16(category));
    QCOMPARE(Texts(dbg), shown ? QStringList{text} : QStringList{});
}

void TstDebugFrm::filtersActOnlyOnLaterLines()
{
    TDebugFrm dbg;
    dbg.AddLine("Tx: UID:", 0);
    // The filter state at the moment of AddLine decides: SER arrives while Tx is off and is lost,
    // and turning Tx back on does not restore it.
    dbg.cbTx->SetChecked(false);
    dbg.AddLine("Tx: SER:", 0);
    dbg.cbTx->SetChecked(true);
    dbg.AddLine("Tx: VER:", 0);
    QCOMPARE(Texts(dbg), (QStringList{"Tx: UID:", "Tx: VER:"}));
}

// The user's click on a bitmap box is what the filter reads.
void TstDebugFrm::clickingABoxTogglesItsFilter()
{
    TDebugFrm dbg;
    dbg.show();
    // Clicking the middle of the box unchecks it, as a user would, and UID then arrives while it
    // is off.
    QTest::mouseClick(dbg.cbTx, Qt::LeftButton, {}, dbg.cbTx->rect().center());
    QVERIFY(!dbg.cbTx->Checked());
    dbg.AddLine("Tx: UID:", 0);
    QTest::mouseClick(dbg.cbTx, Qt::LeftButton, {}, dbg.cbTx->rect().center());
    QVERIFY(dbg.cbTx->Checked());
    dbg.AddLine("Tx: SER:", 0);
    QCOMPARE(Texts(dbg), QStringList{"Tx: SER:"});
    // Every box shows the pictures cbRx carries.
    QVERIFY(!dbg.cbRx->GlyphChecked().isNull() && !dbg.cbRx->GlyphUnChecked().isNull());
    QCOMPARE(dbg.cbLCK->GlyphChecked(), dbg.cbRx->GlyphChecked());
    QCOMPARE(dbg.cbLCK->GlyphUnChecked(), dbg.cbRx->GlyphUnChecked());
}

void TstDebugFrm::lineFormat_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << QTime(14, 3, 7, 45) << "14:03:07.045 : Tx: UID:";
    // Each field is zero-padded: hours to two digits, milliseconds to three.
    QTest::newRow("morning, padded") << QTime(9, 0, 5, 7) << "09:00:05.007 : Tx: UID:";
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << "23:59:59.999 : Tx: UID:";
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "00:00:00.000 : Tx: UID:";
}

void TstDebugFrm::lineFormat()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    TDebugFrm dbg;
    dbg.SetClock([time] { return time; });
    dbg.AddLine("Tx: UID:", 0);
    QCOMPARE(dbg.Lines(), QStringList{expected});
}

void TstDebugFrm::keepsAtMost501Lines()
{
    TDebugFrm dbg;
    dbg.SetClock(FixedClock);
    // Sending 600 lines into a cap of 501 drops the first 99, so Rx: 99 is the oldest line kept.
    for (int i = 0; i < 600; ++i)
        dbg.AddLine(QStringLiteral("Rx: %1").arg(i), 1);
    const QStringList texts = Texts(dbg);
    QCOMPARE(texts.size(), 501);
    QCOMPARE(texts.first(), QStringLiteral("Rx: 99"));
    QCOMPARE(texts.last(), QStringLiteral("Rx: 599"));

    // Shown, the log view holds the same 501 lines, and keeps to them as
    // lines come in while it shows.
    dbg.show();
    QCOMPARE(dbg.Memo1->document()->blockCount(), 501);
    // One more line pushes the oldest out of both the list and the view, so the first line becomes
    // Rx: 100.
    dbg.AddLine(QStringLiteral("Rx: 600"), 1);
    QCOMPARE(dbg.Memo1->document()->blockCount(), 501);
    // The view's text is the kept lines joined with newlines, stamps included.
    QCOMPARE(dbg.Memo1->toPlainText(), dbg.Lines().join('\n'));
    QCOMPARE(Texts(dbg).first(), QStringLiteral("Rx: 100"));
}

void TstDebugFrm::hiddenLogShowsWhenOpened()
{
    // While the window is hidden nothing is written into the log view; it
    // shows every line kept, with the time each came, once opened.
    TDebugFrm dbg;
    const QTime before = QTime::currentTime();
    dbg.AddLine("Tx: UID:", 0);
    dbg.AddLine("Rx: UID:LX-190", 1);
    const QTime after = QTime::currentTime();
    // While hidden, the view stays empty and the lines are kept only in the list.
    QVERIFY(dbg.Memo1->document()->isEmpty());
    QCOMPARE(dbg.LineCount(), 2);
    QCOMPARE(Texts(dbg), (QStringList{"Tx: UID:", "Rx: UID:LX-190"}));
    // The first 12 characters of a line are its stamp.
    const QTime stamped = QTime::fromString(dbg.Lines().first().left(12), QStringLiteral("hh:mm:ss.zzz"));
    // Between the two readings of the clock, midnight between them included.
    const bool within = before <= after ? before <= stamped && stamped <= after : before <= stamped || stamped <= after;
    QVERIFY2(stamped.isValid() && within, qPrintable(dbg.Lines().first()));

    dbg.show();
    QCOMPARE(dbg.Memo1->toPlainText(), dbg.Lines().join('\n'));
    dbg.AddLine("Tx: SER:", 0);   // shown: straight in
    QCOMPARE(dbg.Memo1->toPlainText(), dbg.Lines().join('\n'));

    // Closed again, then opened: the lines that came meanwhile are there.
    dbg.CloseBtnClick();
    dbg.AddLine("Rx: SER:0412", 1);
    dbg.show();
    QCOMPARE(dbg.Memo1->toPlainText(), dbg.Lines().join('\n'));
    QCOMPARE(dbg.LineCount(), 4);

    // Cleared while hidden, it opens empty.
    dbg.hide();
    dbg.AddLine("Tx: BSV:", 0);
    // ClearLog while hidden must empty what the view shows on the next open, not just the list.
    dbg.ClearLog();
    dbg.show();
    QVERIFY(dbg.Memo1->document()->isEmpty());
}

void TstDebugFrm::buildComponents()
{
    TDebugFrm full;
    // This is the full build's fixed window size, and every filter box starts checked.
    QCOMPARE(full.size(), QSize(435, 298));
    QCOMPARE(full.CaptionLabel->text(), QStringLiteral("Vok Debug"));
    for (TdxfCheckBox* box : {full.cbRx, full.cbTx, full.cbOther, full.cbSRQ, full.cbLCK})
        QVERIFY(box && box->Checked());
    QCOMPARE(full.Label5->text(), QStringLiteral("LCK"));
    QCOMPARE(full.Save1->text(), QStringLiteral("File Save"));
    QCOMPARE(full.Clear1->text(), QStringLiteral("File Clear"));
    QCOMPARE(full.CloseBtn->toolTip(), QStringLiteral("Close"));
    QCOMPARE(full.MenuBtn->toolTip(), QStringLiteral("Menu"));
    // Snap fields: a panel's debug window never snaps by itself.
    QVERIFY(full.SnapSuppressed);
    QVERIFY(!full.Snapped);
    // The window starts with a 25-pixel snap reach and no dock side.
    QCOMPARE(full.SnapDistance, 25);
    QCOMPARE(full.DockSide, qint16(0));
    QVERIFY(full.WorkArea.isValid());

    for (const char* build : {"network", "lx290"}) {
        TDebugFrm dbg(nullptr, BuildNamed(build));
        // The network and lx290 builds have no LCK box or label at all, which is why an LCK: line
        // falls back to cbTx there.
        QVERIFY2(!dbg.cbLCK && !dbg.Label5 && !dbg.findChild<TdxfCheckBox*>("cbLCK"), build);
    }
}

void TstDebugFrm::send_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<bool>("byEnter");
    // The full and lx290 builds upper-case what is typed; the network build sends it unchanged
    // unless built with the upper-casing flag.
    QTest::newRow("full upper-cases") << "full" << "uid:" << "UID:" << false;
    QTest::newRow("full, Enter") << "full" << "ser:" << "SER:" << true;
    // An empty line is still queued, as an empty string.
    QTest::newRow("empty line queues empty text") << "full" << "" << "" << false;
    QTest::newRow("network unchanged") << "network" << "rmn:abc" << "rmn:abc" << false;
    QTest::newRow("network, upper-casing panel") << "network-upper" << "rmn:abc" << "RMN:ABC" << true;
    QTest::newRow("lx290 upper-cases") << "lx290" << "gac:" << "GAC:" << false;
}

void TstDebugFrm::send()
{
    QFETCH(QString, build);
    QFETCH(QString, typed);
    QFETCH(QString, queued);
    QFETCH(bool, byEnter);

    // The panel owns its debug window through DebugForm, so the commands it queues land in
    // panel.queued.
    RecordingPanel panel(nullptr, BuildNamed(build));
    TDebugFrm* dbg = panel.DebugForm;
    // The command line is hidden by default and must be shown before the click or key can reach
    // it.
    dbg->ShowCommandLine(true);
    dbg->show();
    dbg->CommandEdit->setText(typed);
    if (byEnter) {
        dbg->CommandEdit->setFocus();
        // Return goes to the focused edit and must queue the command the same way as the Send
        // button.
        QTest::keyClick(dbg->CommandEdit, Qt::Key_Return);
    } else {
        QTest::mouseClick(dbg->SendBtn, Qt::LeftButton);
    }
    QCOMPARE(panel.queued, QStringList{queued});
    QCOMPARE(dbg->CommandEdit->text(), typed);   // the edit keeps its text
    QVERIFY(dbg->Lines().isEmpty());             // the window logs nothing itself
}

// The launcher's device dialog owns a debug window but queues nothing.
void TstDebugFrm::sendWithoutQueueCommandOwner()
{
    QWidget owner;
    TDebugFrm dbg(&owner);
    dbg.CommandEdit->setText("UID:");
    // With a plain QWidget as owner there is no panel to queue on, and sending must still log
    // nothing.
    dbg.SendBtnClick();
    QVERIFY(dbg.Lines().isEmpty());
}

void TstDebugFrm::commandLineVisibility()
{
    QWidget owner;
    TDebugFrm full(&owner);
    // The test checks isHidden rather than isVisible: the owner is never shown, so isVisible would
    // be false either way.
    QVERIFY(full.CommandEdit->isHidden() && full.SendBtn->isHidden() && full.CommandLabel->isHidden());
    full.ShowCommandLine(true);
    QVERIFY(!full.CommandEdit->isHidden() && !full.SendBtn->isHidden() && !full.CommandLabel->isHidden());
    full.ShowCommandLine(false);
    QVERIFY(full.CommandEdit->isHidden() && full.SendBtn->isHidden() && full.CommandLabel->isHidden());

    // The launcher build keeps the command line hidden even when asked to show it.
    TDebugFrm launcher(&owner, TDebugOptions::Launcher());
    launcher.ShowCommandLine(true);
    QVERIFY(launcher.CommandEdit->isHidden() && launcher.SendBtn->isHidden());
}

void TstDebugFrm::closeHidesAndKeepsLog()
{
    QWidget owner;
    // A QPointer turns null if the window is deleted, so the check after the click proves that
    // Close only hides it.
    QPointer<TDebugFrm> dbg = new TDebugFrm(&owner);
    dbg->show();
    dbg->AddLine("Tx: UID:", 0);
    QTest::mouseClick(dbg->CloseBtn, Qt::LeftButton);
    QVERIFY(dbg);
    QVERIFY(!dbg->isVisible());
    dbg->show();
    QCOMPARE(Texts(*dbg), QStringList{"Tx: UID:"});
}

void TstDebugFrm::clearEmptiesLog()
{
    TDebugFrm dbg;
    dbg.AddLine("Tx: UID:", 0);
    dbg.AddLine("Rx: UID:LX-190", 1);
    // The action is triggered as if from the menu; lines added afterwards start a fresh log.
    dbg.Clear1->trigger();
    QVERIFY(dbg.Lines().isEmpty());
    dbg.AddLine("Tx: SER:", 0);
    QCOMPARE(Texts(dbg), QStringList{"Tx: SER:"});
}

void TstDebugFrm::saveWritesLines()
{
    const QString path = TmpDir() + "/saved-log.txt";
    QFile::remove(path);
    {
        QFile old(path);   // an earlier file is replaced, not appended to
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stale line\nanother\n");
    }
    TDebugFrm dbg;
    dbg.SetClock(FixedClock);
    dbg.AddLine("Tx: UID:", 0);
    dbg.AddLine("Rx: UID:LX-190", 1);

    // answerModal registers the reply before Save opens its blocking file dialog. The reply types
    // the path into the dialog's name edit and accepts.
    answerModal([path](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        edit->setText(path);
        QVERIFY(clickButtonNamed(dlg, "OK"));
    });
    dbg.Save1->trigger();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Each line is written with its stamp and a trailing newline, and the stale lines are gone.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("14:03:07.045 : Tx: UID:\n14:03:07.045 : Rx: UID:LX-190\n"));
}

void TstDebugFrm::saveErrorIsReportedAndLogStays()
{
    // A regular file where the folder should be: no one can write there.
    const QString blocker = TmpDir() + "/not-a-folder";
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + "/log.txt";

    TDebugFrm dbg;
    dbg.AddLine("Tx: UID:", 0);
    QString error;
    // Called directly, SaveToFile reports the failure through its result and an error text.
    QVERIFY(!dbg.SaveToFile(path, &error));
    QVERIFY(!error.isEmpty());

    // Through the menu: the failure is shown to the user, naming the file.
    QString reported;
    // The inner answerModal is registered only once the file dialog is up, so it answers the
    // message box that follows the failed save. The second argument tells which dialog each reply
    // is for.
    answerModal([path, &reported](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        answerModal([&reported](QWidget* box) {
            // qt_msgbox_label is the object name of QMessageBox's text label; if it is missing, a
            // placeholder is recorded so the later check fails with a readable message.
            reported = box->findChild<QLabel*>("qt_msgbox_label")
                           ? box->findChild<QLabel*>("qt_msgbox_label")->text()
                           : QStringLiteral("(no text)");
            clickButtonNamed(box, "OK");
        }, "QMessageBox");
        QVERIFY(clickButtonNamed(dlg, "OK"));
    }, "QFileDialog");
    dbg.Save1->trigger();
    QVERIFY2(reported.contains(path), qPrintable(reported));
    // Nothing was created at the path, and the log in memory is untouched.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Texts(dbg), QStringList{"Tx: UID:"});
}

void TstDebugFrm::secretsAreMaskedBeforeStored()
{
    TDebugFrm dbg;
    dbg.SetClock(FixedClock);
    // The masker replaces a plain word; the patterns below cover the rest.
    dbg.SetMasker([](const QString& text) {
        QString t = text;
        return t.replace(QStringLiteral("hunter2"), QStringLiteral("****"));
    });
    dbg.AddSecretPattern(QRegularExpression(QStringLiteral("KEY=\\w+")));   // no group: whole match
    dbg.AddSecretPattern(QRegularExpression(QStringLiteral("PIN:(\\d+)")));  // group: only the group

    // The built-in rule for RWC: replaces everything after the first comma, commas included, with
    // four stars.
    dbg.AddLine("Tx: RWC:admin,s3cret,with,commas", 0);   // built in: login password
    dbg.AddLine("Tx Timeout : WAL:admin,n3w", 2);
    // The built-in rule matches a lower-case rwc: as well.
    dbg.AddLine("Tx: rwc:admin,lower", 0);
    dbg.AddLine("Rx: hunter2 here", 1);
    // KEY=abc has no group, so the whole match becomes stars; PIN: keeps its prefix and only the
    // digits are masked.
    dbg.AddLine("Rx: KEY=abc PIN:1234 end", 1);
    dbg.AddLine("Tx: RWC:", 0);                            // no password argument: nothing to mask

    const QStringList expected{"Tx: RWC:admin,****", "Tx Timeout : WAL:admin,****",
                               "Tx: rwc:admin,****", "Rx: **** here", "Rx: **** PIN:**** end",
                               "Tx: RWC:"};
    // Lines are masked as they are stored, so the list itself holds no secret.
    QCOMPARE(Texts(dbg), expected);

    const QString path = TmpDir() + "/masked-log.txt";
    QVERIFY(dbg.SaveToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The saved bytes are searched for each secret, so no raw copy reaches the file.
    for (const char* secret : {"s3cret", "n3w", "lower", "hunter2", "abc", "1234"})
        QVERIFY2(!saved.contains(secret), secret);
}

void TstDebugFrm::activationColoursCaption()
{
    TDebugFrm dbg;
    QWidget other;
    dbg.show();
    other.show();
    // QTRY_VERIFY waits because the activation reaches the window through the event loop.
    QApplication::setActiveWindow(&dbg);
    QTRY_VERIFY(dbg.IsActive);
    // An active window draws its caption in white, an inactive one in black.
    QCOMPARE(dbg.CaptionLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!dbg.IsActive);
    QCOMPARE(dbg.CaptionLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// A drag by the window's body passes each proposed position through the
// move hook (edge snapping) before the window goes there.
void TstDebugFrm::dragProposesEveryMove()
{
    TDebugFrm dbg;
    dbg.show();
    dbg.move(100, 100);
    QList<QPoint> proposed;
    dbg.OnMoveProposed = [&proposed](const QPoint& p) {
        proposed << p;
        return p + QPoint(5, 0);
    };
    // Pressing at (300, 10) and moving to (340, 30) proposes (140, 120) for the window at (100,
    // 100): one proposal for the one move. The window goes where the hook returns, 5 pixels
    // further right.
    QTest::mousePress(&dbg, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(&dbg, QPoint(340, 30));
    QTest::mouseRelease(&dbg, Qt::LeftButton, {}, QPoint(340, 30));
    QCOMPARE(proposed, QList<QPoint>{QPoint(140, 120)});
    QCOMPARE(dbg.pos(), QPoint(145, 120));

    // Without a hook the snapping rule runs; suppressed, it leaves the move alone.
    dbg.OnMoveProposed = nullptr;
    // A new window starts with snapping suppressed, so the 10-pixel drag moves it plainly from 145
    // to 155.
    QVERIFY(dbg.SnapSuppressed);
    QTest::mousePress(&dbg, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(&dbg, QPoint(310, 10));
    QTest::mouseRelease(&dbg, Qt::LeftButton, {}, QPoint(310, 10));
    QCOMPARE(dbg.pos(), QPoint(155, 120));
}

// On show the window is cut from its background picture: the rounded
// corners (key colour) are outside, the log and the command line inside.
void TstDebugFrm::shapedFromItsPicture()
{
    QWidget owner;
    TDebugFrm dbg(&owner);
    dbg.ShowCommandLine(true);
    dbg.show();
    auto* shape = dbg.findChild<TzcFancyForm*>("FormShape");
    QVERIFY(shape);
    const QRegion region = shape->Region().CreateRegion();
    // The region spans the full 435 width and 249 rows, and its two opposite corners fall outside
    // it.
    QCOMPARE(region.boundingRect(), QRect(0, 0, 435, 249));
    QVERIFY(!region.contains(QPoint(0, 0)));
    QVERIFY(!region.contains(QPoint(434, 248)));
    // The centres of the log, Send, Close and the LCK box must lie inside the shape, or those
    // controls would be cut off.
    for (QWidget* w : {static_cast<QWidget*>(dbg.Memo1), static_cast<QWidget*>(dbg.SendBtn),
                       static_cast<QWidget*>(dbg.CloseBtn), static_cast<QWidget*>(dbg.cbLCK)})
        QVERIFY2(region.contains(w->geometry().center()), qPrintable(w->objectName()));
    QCOMPARE(dbg.SendBtn->Caption(), QStringLiteral("Send"));
}

void TstDebugFrm::screenshot()
{
    RecordingPanel panel;
    TDebugFrm* dbg = panel.DebugForm;
    dbg->ShowCommandLine(true);
    int ms = 120;
    // Each stamp is 37 ms after the last, starting at 14:03:07.157, so the lines show distinct
    // times.
    dbg->SetClock([&ms] { return QTime(14, 3, 7).addMSecs(ms += 37); });
    // Each pair is a line's text and its category, written as text.
    const char* lines[][2] = {{"Tx: UID:", "0"},          {"Rx: UID:LX-190", "1"},
                              {"Tx: SER:", "0"},          {"Rx: SER:0412-0087", "1"},
                              {"Tx: VER:", "0"},          {"Rx: VER:2.14", "1"},
                              {"Tx: LCK:", "0"},          {"Rx: LCK:0", "1"},
                              {"Tx: CSD:", "3"},          {"Rx: CSD:02", "3"},
                              {"Tx: FRQ:03", "0"},        {"Rx: ACK:", "1"},
                              {"Tx Timeout : SS1:01", "2"}};
    for (auto& l : lines)
        dbg->AddLine(QString::fromLatin1(l[0]), qint16(QByteArray(l[1]).toInt()));
    dbg->CommandEdit->setText("ver:");
    dbg->show();
    QApplication::setActiveWindow(dbg);
    QTRY_VERIFY(dbg->IsActive);
    // Only the area of the background picture is grabbed.
    const QPixmap shot = dbg->grab(dbg->FormImage->geometry());
    QVERIFY(!shot.isNull());
    // The picture is saved to the test temp folder so it can be inspected.
    QVERIFY(shot.save(TmpDir() + "/debugfrm.png"));
}

VOK_TEST_MAIN(TstDebugFrm)
} // namespace tst_debugfrm

#include "tst_debugfrm.moc"

// Window lookup and messages, the standard message dialog and the file
// dialogs, all driven headless.
#include <QLineEdit>
#include <QMessageBox>
#include <QFileDialog>
#include <QTest>
#include "common/vokqtest.h"

#include "common/modal.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"
#include "platform/windows/winmsg.h"

// Looked up by their class names, so they stay outside the file's namespace.
class TMessageTargetFrm : public QWidget
{
    Q_OBJECT
public:
    // Hold the arguments of the latest WndMessage call, so sendMessageCallsTheReceiverAtOnce can
    // compare them with what it sent.
    uint lastMsg = 0;
    qulonglong lastW = 0;
    qlonglong lastL = 0;
    // Returns a fixed 42, so a nonzero result shows the call reached this receiver. TPlainFrm has
    // no such method, and the test expects 0 from it.
    Q_INVOKABLE qlonglong WndMessage(uint msg, qulonglong wParam, qlonglong lParam)
    {
        lastMsg = msg;
        lastW = wParam;
        lastL = lParam;
        return 42;
    }
};

// Adds nothing to QWidget but Q_OBJECT. That gives it its own class name for FindWindowByClass and
// a window with no WndMessage.
class TPlainFrm : public QWidget
{
    Q_OBJECT
};

namespace tst_winui {

class TestWinUi : public QObject
{
    Q_OBJECT

private:
    // Scratch directory taken from VOK_TEST_TMP, or else "tst_winui" under the system temp
    // directory. It is emptied and recreated once per run in initTestCase, and the file dialog
    // tests create their files under it.
    QString tmp_;

    // Types name into a file dialog and presses the button called button.
    static void AnswerFileDialog(const QString& name, const QString& button = QStringLiteral("OK"))
    {
        // The handler is set up before the caller runs Execute. A missing widget is recorded in
        // modalFailures instead of failing at once, and cleanup turns the record into a failure of
        // the running test.
        answerModal([=](QWidget* dlg) {
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            else
                vok_test::modalFailures() << QStringLiteral("no fileNameEdit");
            // The result of clickButtonNamed is checked, so a button that cannot be found by this
            // name is reported as a failure.
            if (!clickButtonNamed(dlg, button))
                vok_test::modalFailures() << QStringLiteral("no button ") + button;
        }, "QFileDialog");
    }

private slots:
    void initTestCase()
    {
        // Installed once for the whole run, before any test opens a modal dialog.
        vok_test::installModalWatchdog();
        tmp_ = qEnvironmentVariable("VOK_TEST_TMP");
        if (tmp_.isEmpty())
            tmp_ = QDir::temp().filePath(QStringLiteral("tst_winui"));
        // Removing the directory first means each run starts empty, so a log.txt left from an
        // earlier run cannot change saveDialogAddsDefaultExtension.
        QDir(tmp_).removeRecursively();
        QVERIFY(QDir().mkpath(tmp_));
    }

    void cleanup()
    {
        // Runs after every test function, so problems recorded by modal handlers fail the test
        // that caused them. The recorded messages are joined with "; " for the failure text.
        QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
    }

    void findsWindowsByClassName()
    {
        // Checked before any such window exists, so the later match must be the window created
        // below.
        QVERIFY(!FindWindowByClass("TMessageTargetFrm"));
        TPlainFrm plain;
        TMessageTargetFrm target; // never shown: hidden windows are found too
        QCOMPARE(FindWindowByClass("TMessageTargetFrm"), &target);
        QCOMPARE(FindWindowByClass("TPlainFrm"), &plain);
        // Both windows are QWidgets, yet the base class name finds nothing, so the match is on the
        // exact class name.
        QVERIFY(!FindWindowByClass("QWidget"));
        QVERIFY(!FindWindowByClass(nullptr));
        // Only top-level windows count.
        auto* child = new TMessageTargetFrm;
        // After setParent the child is no longer top-level, so the lookup still returns target and
        // not child. The child is owned and deleted by plain.
        child->setParent(&plain);
        QCOMPARE(FindWindowByClass("TMessageTargetFrm"), &target);
    }

    void sendMessageCallsTheReceiverAtOnce()
    {
        TMessageTargetFrm target;
        // The 64-bit wParam and the negative lParam show that neither is truncated or changes sign
        // on the way. The 42 is WndMessage's return value.
        QCOMPARE(SendMessage(&target, WM_APP + 602, 0xDEADBEEFCAFEull, -7), qlonglong(42));
        QCOMPARE(target.lastMsg, WM_APP + 602);
        QCOMPARE(target.lastW, 0xDEADBEEFCAFEull);
        QCOMPARE(target.lastL, qlonglong(-7));

        // No receiver: nothing happens, quietly.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // The match-all failOnWarning above makes any warning logged by the two calls below fail
        // the test. Both calls must also return 0.
        TPlainFrm plain;
        QCOMPARE(SendMessage(&plain, WM_APP + 600, 1, 2), qlonglong(0));
        QCOMPARE(SendMessage(nullptr, WM_APP + 600, 1, 2), qlonglong(0));
    }

    void showWindowNormalRestores()
    {
        TPlainFrm w;
        // Minimized and then hidden, so ShowWindowNormal must both show the window and take it out
        // of the minimized state.
        w.showMinimized();
        w.hide();
        ShowWindowNormal(&w);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
        // A null window must be accepted, and WorkArea must give a valid rectangle even when run
        // headless.
        ShowWindowNormal(nullptr);
        QVERIFY(WorkArea().isValid());
    }

    void messageDlgAnswers_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<QString>("press"); // empty: dismiss without a button
        QTest::addColumn<int>("result");
        // Each row pairs a button set with the button pressed and the expected result. The
        // dismissed rows show what closing without a button returns: mrOk for mbOK, mrCancel when
        // Cancel is offered, and mrNo for Yes/No.
        QTest::newRow("OK") << uint(mbOK) << "OK" << int(mrOk);
        QTest::newRow("OK dismissed") << uint(mbOK) << "" << int(mrOk);
        QTest::newRow("Cancel") << uint(mbOKCancel) << "Cancel" << int(mrCancel);
        QTest::newRow("OKCancel OK") << uint(mbOKCancel) << "OK" << int(mrOk);
        QTest::newRow("OKCancel dismissed") << uint(mbOKCancel) << "" << int(mrCancel);
        QTest::newRow("Yes") << uint(mbYesNo) << "Yes" << int(mrYes);
        QTest::newRow("No") << uint(mbYesNo) << "No" << int(mrNo);
        QTest::newRow("YesNo dismissed") << uint(mbYesNo) << "" << int(mrNo);
        QTest::newRow("YesNoCancel dismissed") << uint(mbYesNoCancel) << "" << int(mrCancel);
        // A button set of 0 still shows a button named "OK" and returns mrOk.
        QTest::newRow("no buttons shows OK") << 0u << "OK" << int(mrOk);
    }

    void messageDlgAnswers()
    {
        QFETCH(uint, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QStringList seen;
        // Collects the names of the visible, named buttons. The check after MessageDlg then needs
        // the pressed button among them, or for a dismissal only that some button was shown.
        answerModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QStringLiteral("MessageDlg"));
            for (auto* b : dlg->findChildren<QAbstractButton*>())
                if (!b->objectName().isEmpty() && b->isVisible())
                    seen << b->objectName();
            if (press.isEmpty())
                vok_test::dismissModal(dlg);
            else
                clickButtonNamed(dlg, press);
        });
        QCOMPARE(MessageDlg(QStringLiteral("Vok is already running."), mtInformation, buttons), result);
        QVERIFY(!seen.isEmpty());
        // For a dismissal, seen.first() is in seen by construction, so this check then reduces to
        // the isEmpty check above.
        QVERIFY(seen.contains(press.isEmpty() ? seen.first() : press));
    }

    void messageDlgShowsTextTypeAndButtons()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        answerModal([&](QWidget* dlg) {
            // This test needs the dialog to be a QMessageBox, while the previous test only uses it
            // as a QWidget.
            auto* box = qobject_cast<QMessageBox*>(dlg);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (auto* b : box->buttons())
                buttons << b->objectName();
            clickButtonNamed(dlg, QStringLiteral("No"));
        });
        // The text holds markup, and comparing text() with the same string shows it reaches the
        // box unchanged.
        QCOMPARE(MessageDlg(QStringLiteral("Replace <b>file</b>?"), mtConfirmation, mbYesNoCancel), int(mrNo));
        // mtConfirmation gives the title "Confirm" and the Question icon.
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(text, QStringLiteral("Replace <b>file</b>?"));
        QCOMPARE(icon, QMessageBox::Question);
        // Sorted so the comparison does not depend on the order in which buttons() lists them.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "No", "Yes"}));
    }

    void filterTextBecomesNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // The filter text alternates description and patterns, separated by "|". Each pair becomes
        // "description (patterns)", with ";" between patterns turned into spaces and "*.*" into
        // "*".
        QTest::newRow("one") << "Firmware Files|*.dwn" << QStringList{"Firmware Files (*.dwn)"};
        QTest::newRow("two patterns") << "Firmware Files|*.dwn;*.ldr"
                                      << QStringList{"Firmware Files (*.dwn *.ldr)"};
        QTest::newRow("all files") << "User Sequence Files|*.seq|All Files|*.*"
                                   << QStringList{"User Sequence Files (*.seq)", "All Files (*)"};
        // A description that already names its pattern still gets "(*.ini)" appended a second
        // time.
        QTest::newRow("described") << "INI Files (*.ini)|*.ini"
                                   << QStringList{"INI Files (*.ini) (*.ini)"};
        // An empty filter gives no name filters at all.
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterTextBecomesNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(TFileDialog::QtNameFilters(filter), expected);
    }

    void openDialogChoosesAFile()
    {
        // An empty main.dwn is created so the open dialog has an existing file to accept.
        QFile f(QDir(tmp_).filePath(QStringLiteral("main.dwn")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TOpenDialog dlg;
        dlg.Title = QStringLiteral("Open File");
        dlg.Filter = QStringLiteral("Firmware Files|*.dwn|All Files|*.*");
        dlg.DefaultExt = QStringLiteral("dwn");
        dlg.InitialDir = tmp_;
        QString title;
        answerModal([&](QWidget* d) {
            title = d->windowTitle();
            QCOMPARE(d->objectName(), QStringLiteral("OpenDialog"));
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("main.dwn"));
            clickButtonNamed(d, QStringLiteral("OK"));
        }, "QFileDialog");
        QVERIFY(dlg.Execute());
        QCOMPARE(title, QStringLiteral("Open File"));
        // Only the bare name was typed, yet FileName comes back as the full path inside tmp_.
        QCOMPARE(dlg.FileName, QDir(tmp_).filePath(QStringLiteral("main.dwn")));
        // FilterIndex counts from 1, so 1 is the first pair, "Firmware Files".
        QCOMPARE(dlg.FilterIndex, 1);
    }

    void saveDialogAddsDefaultExtension()
    {
        TSaveDialog dlg;
        dlg.Filter = QStringLiteral("Text Files (*.txt)|*.txt");
        dlg.DefaultExt = QStringLiteral("txt");
        dlg.InitialDir = tmp_;
        // Only "log" is typed, and DefaultExt supplies ".txt".
        AnswerFileDialog(QStringLiteral("log"));
        QVERIFY(dlg.Execute());
        QCOMPARE(dlg.FileName, QDir(tmp_).filePath(QStringLiteral("log.txt")));

        // Without the prompt an existing file is taken without a question.
        QFile f(dlg.FileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        AnswerFileDialog(QStringLiteral("log.txt"));
        QVERIFY(dlg.Execute());
        QCOMPARE(dlg.FileName, QDir(tmp_).filePath(QStringLiteral("log.txt")));
    }

    void cancelledDialogKeepsItsFileName()
    {
        TSaveDialog dlg;
        dlg.InitialDir = tmp_;
        // The proposed name is set before Execute. Cancelling after another name has been typed
        // must leave it untouched.
        dlg.FileName = QStringLiteral("proposed.k1c");
        AnswerFileDialog(QStringLiteral("other.k1c"), QStringLiteral("Cancel"));
        QVERIFY(!dlg.Execute());
        QCOMPARE(dlg.FileName, QStringLiteral("proposed.k1c"));
    }

    void folderDialogChoosesTheFolderShown()
    {
        // Created first, because the handler points the dialog at it.
        const QString folder = QDir(tmp_).filePath(QStringLiteral("decoder"));
        QVERIFY(QDir().mkpath(folder));
        TFolderDialog dlg;
        dlg.Title = QStringLiteral("Select directory containing Dolby update files");
        QString title;
        answerModal([&](QWidget* d) {
            title = d->windowTitle();
            QCOMPARE(d->objectName(), QStringLiteral("FolderDialog"));
            // The handler sets the directory instead of typing a name. Folder must then be the
            // directory the dialog shows when OK is pressed.
            static_cast<QFileDialog*>(d)->setDirectory(folder);
            clickButtonNamed(d, QStringLiteral("OK"));
        }, "QFileDialog");
        QVERIFY(dlg.Execute());
        QCOMPARE(title, dlg.Title);
        QCOMPARE(dlg.Folder, folder);

        // Cancelled: the folder proposed stays.
        dlg.Folder = tmp_;
        // The Folder set just before Execute becomes the dialog's starting directory. The handler
        // checks this by comparing absolute paths before it cancels.
        answerModal([&](QWidget* d) {
            QCOMPARE(static_cast<QFileDialog*>(d)->directory().absolutePath(), QDir(tmp_).absolutePath());
            clickButtonNamed(d, QStringLiteral("Cancel"));
        }, "QFileDialog");
        QVERIFY(!dlg.Execute());
        QCOMPARE(dlg.Folder, tmp_);
    }
};

VOK_TEST_MAIN(TestWinUi)
} // namespace tst_winui

#include "tst_winui.moc"

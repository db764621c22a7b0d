/*
 * Qt Test suite for TLoginFrm, a login dialog. PrepareLogin and PrepareChangeLogin switch it
 * between two layouts: a plain login, where the read-only box disables the name and password
 * edits, and a change-login layout, where a retyped password must match before OK or Enter closes
 * it. The tests cover exec() results for OK, Cancel and Escape, the 16-character limit and
 * masking, and three builds chosen through TLoginFrmBuild that differ in the remember box and in
 * what the prepare calls do. Modal runs are answered by answerModal callbacks, and cleanup fails a
 * test when the watchdog installed in initTestCase noted problems.
 */
#include "framework/login/tloginfrm.h"
#include "common/modal.h"
#include "framework/controls/screens.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_loginfrm {

class TestLoginFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void readOnlyLogin();
    void changeAfterReadOnlyLogin();
    void mismatchedPasswordsKeepDialogOpen_data();
    void mismatchedPasswordsKeepDialogOpen();
    void equalPasswords();
    void cancelKeepsTexts();
    void passwordsAreMaskedAndLimited();
    void builds();
    void screenshots();
};

void TestLoginFrm::initTestCase()
{
    vok_test::installModalWatchdog();
}

void TestLoginFrm::cleanup()
{
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

void TestLoginFrm::readOnlyLogin()
{
    TLoginFrm dlg;
    // The box is checked before PrepareLogin, so the prepare call applies read-only mode; the
    // leftover name set next does not survive.
    dlg.ReadOnlyCheckBox->setChecked(true);
    dlg.UsernameEdit->setText("left over");
    dlg.PrepareLogin();
    // The plain login hides the retype field and its label but keeps the read-only box visible.
    QVERIFY(dlg.PasswordRetypeMaskEdit->isHidden());
    QVERIFY(dlg.RetypeLabel->isHidden());
    QVERIFY(!dlg.ReadOnlyCheckBox->isHidden());
    // The list is typed as QWidget* because its members are different widget classes, from which a
    // braced list cannot deduce one type.
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.UsernameEdit, dlg.PasswordMaskEdit, dlg.LabelUsername, dlg.LabelPassword})
        QVERIFY(!w->isEnabled());
    answerModal([](QWidget* w) { clickButtonNamed(w, "OKBtn"); });
    // In read-only mode OK is accepted with an empty name and password.
    QCOMPARE(dlg.exec(), 1);
    QVERIFY(dlg.UsernameEdit->text().isEmpty());
    QVERIFY(dlg.PasswordMaskEdit->text().isEmpty());
    QVERIFY(dlg.ReadOnlyCheckBox->isChecked());

    // clicking the box back gives the edits back
    dlg.ReadOnlyCheckBox->click();
    QVERIFY(dlg.UsernameEdit->isEnabled() && dlg.LabelPassword->isEnabled());
}

void TestLoginFrm::changeAfterReadOnlyLogin()
{
    TLoginFrm dlg;
    dlg.ReadOnlyCheckBox->setChecked(true);
    dlg.PrepareLogin();
    // PrepareChangeLogin after a read-only login unchecks and hides the read-only box, enables the
    // edits and shows the retype field.
    dlg.PrepareChangeLogin();
    QVERIFY(dlg.UsernameEdit->isEnabled());
    QVERIFY(dlg.PasswordMaskEdit->isEnabled());
    QVERIFY(dlg.LabelUsername->isEnabled());
    QVERIFY(!dlg.ReadOnlyCheckBox->isChecked());
    QVERIFY(dlg.ReadOnlyCheckBox->isHidden());
    QVERIFY(dlg.ReadOnlyLabel->isHidden());
    QVERIFY(!dlg.PasswordRetypeMaskEdit->isHidden());
    QVERIFY(!dlg.RetypeLabel->isHidden());
}

void TestLoginFrm::mismatchedPasswordsKeepDialogOpen_data()
{
    // Each row names the way confirmation is tried: the OK button, or Return in either password
    // field.
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Enter in password") << "enter-password";
    QTest::newRow("Enter in retype") << "enter-retype";
}

void TestLoginFrm::mismatchedPasswordsKeepDialogOpen()
{
    QFETCH(QString, how);
    TLoginFrm dlg;
    dlg.PrepareChangeLogin();
    bool checked = false;
    // how is captured by value and the rest by reference; the callback runs while exec() is still
    // on the stack.
    answerModal([&, how](QWidget* w) {
        auto* d = qobject_cast<TLoginFrm*>(w);
        // QTRY_COMPARE polls, because focus reaches the edit only after the window is activated.
        QTRY_COMPARE(QApplication::focusWidget(), d->UsernameEdit);   // focus starts in the user name
        QTest::keyClicks(d->UsernameEdit, "engineer");
        QTest::keyClicks(d->PasswordMaskEdit, "Secret1");
        QTest::keyClicks(d->PasswordRetypeMaskEdit, "secret1");      // differs in case only
        if (how == "ok")
            clickButtonNamed(w, "OKBtn");
        else if (how == "enter-password")
            QTest::keyClick(d->PasswordMaskEdit, Qt::Key_Return);
        else
            QTest::keyClick(d->PasswordRetypeMaskEdit, Qt::Key_Return);
        // On a mismatch the dialog stays open, both password fields are emptied, the name is kept,
        // and focus goes to the first password field.
        QVERIFY(d->isVisible());
        QVERIFY(d->PasswordMaskEdit->text().isEmpty());
        QVERIFY(d->PasswordRetypeMaskEdit->text().isEmpty());
        QCOMPARE(d->UsernameEdit->text(), QStringLiteral("engineer"));
        QTRY_COMPARE(QApplication::focusWidget(), d->PasswordMaskEdit);
        // Set only after every check above has passed; a failing QVERIFY leaves the lambda early,
        // and the check on checked after exec() then catches it.
        checked = true;
        // now typed alike: Enter in the password field confirms
        QTest::keyClicks(d->PasswordMaskEdit, "Secret1");
        QTest::keyClicks(d->PasswordRetypeMaskEdit, "Secret1");
        // Keypad Enter here, where Return was used before; both keys confirm from this field.
        QTest::keyClick(d->PasswordMaskEdit, Qt::Key_Enter);
    });
    // Result 1 comes from the matched retry, and the name and first password hold what was typed.
    QCOMPARE(dlg.exec(), 1);
    QVERIFY(checked);
    QCOMPARE(dlg.UsernameEdit->text(), QStringLiteral("engineer"));
    QCOMPARE(dlg.PasswordMaskEdit->text(), QStringLiteral("Secret1"));
}

void TestLoginFrm::equalPasswords()
{
    TLoginFrm dlg;
    dlg.PrepareChangeLogin();
    answerModal([](QWidget* w) {
        auto* d = qobject_cast<TLoginFrm*>(w);
        d->UsernameEdit->setText("op");
        d->PasswordMaskEdit->setText("pw");
        d->PasswordRetypeMaskEdit->setText("pw");
        clickButtonNamed(w, "OKBtn");
    });
    QCOMPARE(dlg.exec(), 1);
    // Enter in the user name does not confirm
    dlg.PrepareLogin();
    answerModal([](QWidget* w) {
        auto* d = qobject_cast<TLoginFrm*>(w);
        // Return in the name edit must not close the dialog, so the callback cancels explicitly.
        QTest::keyClick(d->UsernameEdit, Qt::Key_Return);
        QVERIFY(d->isVisible());
        clickButtonNamed(w, "CancelBtn");
    });
    QCOMPARE(dlg.exec(), 2);
}

void TestLoginFrm::cancelKeepsTexts()
{
    TLoginFrm dlg;
    dlg.PrepareLogin();
    answerModal([](QWidget* w) {
        auto* d = qobject_cast<TLoginFrm*>(w);
        d->UsernameEdit->setText("admin");
        d->PasswordMaskEdit->setText("x");
        d->RememberCheckBox->setChecked(true);
        clickButtonNamed(w, "CancelBtn");
    });
    // Cancel resets nothing: the typed name and the remember box keep their state.
    QCOMPARE(dlg.exec(), 2);
    QCOMPARE(dlg.UsernameEdit->text(), QStringLiteral("admin"));
    QVERIFY(dlg.RememberCheckBox->isChecked());
    // Escape sent to the dialog cancels as well.
    answerModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(dlg.exec(), 2);
    // Escape typed in an edit cancels too
    answerModal([](QWidget* w) {
        auto* d = qobject_cast<TLoginFrm*>(w);
        QTRY_COMPARE(QApplication::focusWidget(), d->UsernameEdit);
        QTest::keyClick(d->UsernameEdit, Qt::Key_Escape);
    });
    QCOMPARE(dlg.exec(), 2);
    // No prepare call runs between the three cancelled runs, and the name survives all of them.
    QCOMPARE(dlg.UsernameEdit->text(), QStringLiteral("admin"));
}

void TestLoginFrm::passwordsAreMaskedAndLimited()
{
    TLoginFrm dlg;
    dlg.PrepareChangeLogin();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (QLineEdit* e : {dlg.UsernameEdit, dlg.PasswordMaskEdit, dlg.PasswordRetypeMaskEdit}) {
        // Seventeen characters typed and sixteen kept shows a maximum length of 16 on every edit.
        QTest::keyClicks(e, "ABCDEFGHIJKLMNOPQ");     // seventeen characters
        QCOMPARE(e->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    }
    for (QLineEdit* e : {dlg.PasswordMaskEdit, dlg.PasswordRetypeMaskEdit}) {
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        // The password fields show one asterisk per character, sixteen here.
        QCOMPARE(e->displayText(), QString(16, u'*'));
    }
    QCOMPARE(dlg.UsernameEdit->echoMode(), QLineEdit::Normal);
    dlg.hide();
}

void TestLoginFrm::builds()
{
    {   // LX-210 / LX-220: remember checked at creation; labels stay enabled; PrepareLogin leaves the edits
        // In this build the remember box exists and starts checked.
        TLoginFrm dlg(nullptr, TLoginFrmBuild::EarlyRememberChecked());
        QVERIFY(dlg.RememberCheckBox && dlg.RememberCheckBox->isChecked());
        // Checking read-only disables the name edit at once, without PrepareLogin, yet both labels
        // stay enabled.
        dlg.ReadOnlyCheckBox->setChecked(true);
        QVERIFY(!dlg.UsernameEdit->isEnabled());
        QVERIFY(dlg.LabelUsername->isEnabled() && dlg.LabelPassword->isEnabled());
        dlg.PasswordRetypeMaskEdit->setText("old");
        dlg.PrepareChangeLogin();
        // This build's PrepareChangeLogin keeps the old retype text but still re-enables the name
        // edit.
        QCOMPARE(dlg.PasswordRetypeMaskEdit->text(), QStringLiteral("old"));
        QVERIFY(dlg.UsernameEdit->isEnabled());
        // With signals blocked, checking the box cannot disable the edits itself, so the next line
        // shows PrepareLogin alone does not apply read-only here.
        dlg.ReadOnlyCheckBox->blockSignals(true);
        dlg.ReadOnlyCheckBox->setChecked(true);
        dlg.ReadOnlyCheckBox->blockSignals(false);
        dlg.PrepareLogin();
        QVERIFY(dlg.UsernameEdit->isEnabled());   // not applied by this build's PrepareLogin
    }
    {   // LX-130 / LX-120: no remember box at all
        TLoginFrm dlg(nullptr, TLoginFrmBuild::EarlyWithoutRemember());
        // The member is null and no child named RememberCheckBox or Label1 exists, so code that
        // touches the remember box must allow for null.
        QVERIFY(!dlg.RememberCheckBox);
        QVERIFY(!dlg.findChild<QCheckBox*>("RememberCheckBox"));
        QVERIFY(!dlg.findChild<QLabel*>("Label1"));
    }
    {   // LX-290
        // In the default build the remember box starts unchecked, the labels carry two leading
        // spaces, and PrepareChangeLogin empties the retype field.
        TLoginFrm dlg;
        QVERIFY(dlg.RememberCheckBox && !dlg.RememberCheckBox->isChecked());
        QCOMPARE(dlg.findChild<QLabel*>("Label1")->text(), QStringLiteral("  Remember me"));
        QCOMPARE(dlg.ReadOnlyLabel->text(), QStringLiteral("  Read only"));
        dlg.PasswordRetypeMaskEdit->setText("old");
        dlg.PrepareChangeLogin();
        QVERIFY(dlg.PasswordRetypeMaskEdit->text().isEmpty());
    }
}

void TestLoginFrm::screenshots()
{
    // Screenshots are taken only when VOK_SCREENS_DIR is set; three states are captured in turn on
    // one shown dialog.
    if (qEnvironmentVariableIsEmpty("VOK_SCREENS_DIR"))
        QSKIP("VOK_SCREENS_DIR not set");
    TLoginFrm dlg;
    dlg.PrepareLogin();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    QTest::keyClicks(dlg.UsernameEdit, "engineer");
    QTest::keyClicks(dlg.PasswordMaskEdit, "hunter2");
    QTest::qWait(50);
    saveScreen(&dlg, QStringLiteral("login"));
    // The layout switches while the dialog is visible, and the change-login screen is saved after
    // typing into all three edits.
    dlg.PrepareChangeLogin();
    QTest::keyClicks(dlg.UsernameEdit, "engineer");
    QTest::keyClicks(dlg.PasswordMaskEdit, "n3w-pass");
    QTest::keyClicks(dlg.PasswordRetypeMaskEdit, "n3w-pass");
    QTest::qWait(50);
    saveScreen(&dlg, QStringLiteral("login_change"));
    dlg.PrepareLogin();
    // Checked after PrepareLogin, so the box's own toggle handling must produce the read-only look
    // in the picture.
    dlg.ReadOnlyCheckBox->setChecked(true);
    QTest::qWait(50);
    saveScreen(&dlg, QStringLiteral("login_readonly"));
}

VOK_TEST_MAIN(TestLoginFrm)
} // namespace tst_loginfrm

#include "tst_loginfrm.moc"

#pragma once
// Driving modal dialogs in headless tests. A modal dialog runs its own event
// loop, so the test arranges its answer before the call that opens it:
//
//   answerModal([](QWidget* dlg) { clickButtonNamed(dlg, "Yes"); });
//   QCOMPARE(MessageDlg("Sure?", mtConfirmation, mbYes | mbNo), int(mrYes));
//
// The answer runs once, on the first modal widget that appears (optionally of
// a given class). No modal dialog may hang a test: a dialog still open a
// while after the answer ran is rejected, and installModalWatchdog() (call it
// in initTestCase) rejects any modal widget left open too long; both record
// the failure in modalFailures(), which a test checks to fail loudly.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>
#include <QWidget>
#include <functional>
#include <memory>

namespace vok_test {

inline QStringList& modalFailures()
{
    static QStringList failures;
    return failures;
}

// The button called name inside root (root itself included), or nullptr.
inline QAbstractButton* findButtonNamed(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (auto* b = qobject_cast<QAbstractButton*>(root); b && b->objectName() == name)
        return b;
    return root->findChild<QAbstractButton*>(name);
}

// Clicks the button called name inside root; false when there is none or it is disabled.
inline bool clickButtonNamed(QWidget* root, const QString& name)
{
    if (QAbstractButton* b = findButtonNamed(root, name)) {
        if (!b->isEnabled())
            return false;
        b->click();
        return true;
    }
    // The skinned windows' push buttons are not QAbstractButtons. A window
    // made by a plug-in carries the plug-in's own copy of the button class,
    // so the button is found by class name and pressed with the mouse.
    QWidget* s = root && root->objectName() == name && root->inherits("SkinButtonBase") ? root : nullptr;
    if (!s && root) {
        for (QWidget* w : root->findChildren<QWidget*>(name))
            if (w->inherits("SkinButtonBase")) { s = w; break; }
    }
    if (!s || !s->isEnabled())
        return false;
    QTest::mouseClick(s, Qt::LeftButton);
    return true;
}

// Closes a modal widget without an answer.
inline void dismissModal(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else if (w)
        w->close();
}

// Arranges act to run on the next modal widget (of class className when
// given). Polls every 20 ms for up to timeoutMs; after act ran, the dialog is
// given graceMs to close before it is rejected.
inline void answerModal(std::function<void(QWidget*)> act, const char* className = nullptr,
                        int timeoutMs = 20000, int graceMs = 10000)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    struct State {
        int waited = 0;
        bool acted = false;
        int sinceAct = 0;
        QPointer<QWidget> target;
    };
    auto state = std::make_shared<State>();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (!state->acted) {
            QWidget* w = QApplication::activeModalWidget();
            if (w && (!className || w->inherits(className)) && w->isVisible()) {
                state->acted = true;
                state->target = w;
                act(w);
                return;
            }
            state->waited += timer->interval();
            if (state->waited >= timeoutMs) {
                modalFailures() << QStringLiteral("no modal dialog appeared");
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        if (!state->target || !state->target->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        state->sinceAct += timer->interval();
        if (state->sinceAct >= graceMs) {
            modalFailures() << QStringLiteral("modal dialog %1 stayed open after the answer")
                                   .arg(QString::fromLatin1(state->target->metaObject()->className()));
            dismissModal(state->target);
        }
    });
    timer->start();
}

// Rejects any modal widget that stays the active modal widget for longer
// than limitMs, so a dialog nobody answers fails the test instead of hanging it.
inline void installModalWatchdog(int limitMs = 30000)
{
    static QPointer<QTimer> watchdog;
    if (watchdog)
        return;
    watchdog = new QTimer(qApp);
    watchdog->setInterval(100);
    auto current = std::make_shared<QPointer<QWidget>>();
    auto age = std::make_shared<int>(0);
    QObject::connect(watchdog, &QTimer::timeout, watchdog, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != current->data()) {
            *current = w;
            *age = 0;
            return;
        }
        if (!w)
            return;
        *age += watchdog->interval();
        if (*age >= limitMs) {
            modalFailures() << QStringLiteral("modal dialog %1 was never answered")
                                   .arg(QString::fromLatin1(w->metaObject()->className()));
            *age = 0;
            dismissModal(w);
        }
    });
    watchdog->start();
}

} // namespace vok_test

using vok_test::answerModal;
using vok_test::clickButtonNamed;

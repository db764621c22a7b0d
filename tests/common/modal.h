#pragma once
// Driving modal dialogs in headless tests. A modal dialog runs its own event
// loop, so the test arranges its answer before the call that opens it:
//
//   answerModal([](QWidget* dlg) { clickButtonNamed(dlg, "Yes"); });
//   QCOMPARE(MessageDlg("Sure?", mtConfirmation, mbYes | mbNo), int(mrYes));
//
// A window is known by its showing, never by its address: every time a
// window is shown it gets a fresh serial number (a box shown again for a
// second message is a second showing; a new box made where an old one was
// freed is a new one). Each showing is answered at most once, whichever
// helper answers it.
//
// answerModal() runs its answer once, on the first unanswered modal window
// that appears (optionally of a given class); a ModalResponder answers every
// modal window that comes up while it lives. No modal window may hang a test:
// installModalWatchdog() (the helpers install it themselves) rejects a modal
// window left unanswered too long, a window still open a while after its
// answer is rejected too, and both name the window and what it said in
// modalFailures(). A test checks that list to fail at once; whatever is left
// in it when the test class has run fails the run.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

#include "common/vokqtest.h"

namespace vok_test {

inline QStringList& modalFailures()
{
    static QStringList failures;
    return failures;
}

namespace modal_detail {

inline constexpr const char* kShowing = "vokTestShowing";
inline constexpr const char* kAnswered = "vokTestAnswered";

inline quint64& lastShowing()
{
    static quint64 serial = 0;
    return serial;
}

inline void stamp(QWidget* w) { w->setProperty(kShowing, ++lastShowing()); }

// Gives every window a fresh serial number each time it is shown.
class ShowingStamper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow())
                stamp(w);
        }
        return false;
    }
};

// Modal failures left unread fail the run once the test class has finished.
inline int reportLeftFailures()
{
    const QStringList& left = modalFailures();
    if (left.isEmpty())
        return 0;
    for (const QString& f : left)
        std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(f));
    return 1;
}

inline void fail(const QString& what)
{
    qWarning("%s", qPrintable(what));
    modalFailures() << what;
}

} // namespace modal_detail

// Starts numbering the showings of windows; every helper here calls it, and
// a window already up when it first runs is numbered when it is first seen.
inline void trackShowings()
{
    static QPointer<QObject> stamper;
    if (stamper || !qApp)
        return;
    stamper = new modal_detail::ShowingStamper(qApp);
    qApp->installEventFilter(stamper);
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        vok::test::atTestEnd(&modal_detail::reportLeftFailures);
    }
}

// The serial number of w's present showing; 0 for no window or a hidden one.
inline quint64 showingOf(QWidget* w)
{
    if (!w || !w->isVisible())
        return 0;
    trackShowings();
    if (!w->property(modal_detail::kShowing).isValid())
        modal_detail::stamp(w);
    return w->property(modal_detail::kShowing).toULongLong();
}

// Whether w's present showing has been answered.
inline bool answered(QWidget* w)
{
    const quint64 s = showingOf(w);
    return s && w->property(modal_detail::kAnswered).toULongLong() == s;
}

inline void markAnswered(QWidget* w)
{
    if (const quint64 s = showingOf(w))
        w->setProperty(modal_detail::kAnswered, s);
}

// The active modal window when it is shown, else nullptr.
inline QWidget* shownModal()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? w : nullptr;
}

// A window as a failure names it: its class, name, title and what it says.
inline QString describeWindow(QWidget* w)
{
    if (!w)
        return QStringLiteral("(gone)");
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (!w->windowTitle().isEmpty())
        out += QStringLiteral(" titled \"%1\"").arg(w->windowTitle());
    QStringList said;
    if (auto* box = qobject_cast<QMessageBox*>(w))
        said << box->text();
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().trimmed().isEmpty() && !said.contains(l->text()))
            said << l->text();
    if (!said.isEmpty())
        out += QStringLiteral(" saying \"%1\"").arg(said.join(QStringLiteral(" | ")).simplified().left(300));
    return out;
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

namespace modal_detail {

inline int& watchdogLimit()
{
    static int limitMs = 30000;
    return limitMs;
}

inline void startWatchdog()
{
    trackShowings();
    static QPointer<QTimer> watchdog;
    if (watchdog)
        return;
    watchdog = new QTimer(qApp);
    watchdog->setInterval(100);
    struct Front {
        QPointer<QWidget> window;
        quint64 showing = 0;
        QElapsedTimer since;
    };
    auto front = std::make_shared<Front>();
    QObject::connect(watchdog, &QTimer::timeout, watchdog, [=] {
        QWidget* w = shownModal();
        const quint64 s = showingOf(w);
        if (w != front->window.data() || s != front->showing) {
            front->window = w;
            front->showing = s;
            front->since.start();
            return;
        }
        if (!w || front->since.elapsed() < watchdogLimit())
            return;
        fail(QStringLiteral("modal window %1 %2")
                 .arg(describeWindow(w), answered(w) ? QStringLiteral("stayed open after its answer")
                                                      : QStringLiteral("was never answered")));
        front->since.start();
        markAnswered(w);
        dismissModal(w);
    });
    watchdog->start();
}

} // namespace modal_detail

// Rejects any modal window whose showing stays in front for longer than
// limitMs, so a window nobody answers fails the test (naming the window and
// what it said) instead of hanging it. The helpers below start it with the
// limit last asked for here (30 s unless asked).
inline void installModalWatchdog(int limitMs = 30000)
{
    modal_detail::watchdogLimit() = limitMs;
    modal_detail::startWatchdog();
}

// Answers every modal window that comes to the front while it lives (and
// runs), each showing once: answer returns false to leave a window to
// another helper. A window still open graceMs after its answer is rejected.
class ModalResponder : public QObject {
public:
    explicit ModalResponder(std::function<bool(QWidget*)> answer, int pollMs = 10, int graceMs = 10000)
        : m_answer(std::move(answer)), m_graceMs(graceMs)
    {
        modal_detail::startWatchdog();
        m_timer.setInterval(pollMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    int answeredCount() const { return m_count; }

private:
    void poll()
    {
        if (m_last && showingOf(m_last) == m_lastShowing && m_sinceAnswer.elapsed() >= m_graceMs) {
            modal_detail::fail(QStringLiteral("modal window %1 stayed open after its answer").arg(describeWindow(m_last)));
            QWidget* w = m_last;
            m_last = nullptr;
            dismissModal(w);
            return;
        }
        QPointer<QWidget> w = shownModal();
        if (!w || answered(w))
            return;
        const quint64 s = showingOf(w);
        w->setProperty(modal_detail::kAnswered, s);
        if (!m_answer(w)) {
            if (w && showingOf(w) == s)
                w->setProperty(modal_detail::kAnswered, QVariant());
            return;
        }
        ++m_count;
        m_last = w;
        m_lastShowing = s;
        m_sinceAnswer.start();
    }

    std::function<bool(QWidget*)> m_answer;
    int m_graceMs;
    QTimer m_timer;
    int m_count = 0;
    QPointer<QWidget> m_last;
    quint64 m_lastShowing = 0;
    QElapsedTimer m_sinceAnswer;
};

// Arranges act to run on the next unanswered modal window (of class
// className when given). Polls every 20 ms for up to timeoutMs; after act
// ran, the window is given graceMs to close before it is rejected.
inline void answerModal(std::function<void(QWidget*)> act, const char* className = nullptr,
                        int timeoutMs = 20000, int graceMs = 10000)
{
    modal_detail::startWatchdog();
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    struct State {
        QElapsedTimer waited;
        bool acted = false;
        QElapsedTimer sinceAct;
        QPointer<QWidget> target;
        quint64 showing = 0;
    };
    auto state = std::make_shared<State>();
    state->waited.start();
    const QString wanted = className ? QString::fromLatin1(className) : QString();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (!state->acted) {
            QWidget* w = shownModal();
            if (w && (wanted.isEmpty() || w->inherits(qPrintable(wanted))) && !answered(w)) {
                state->acted = true;
                state->target = w;
                state->showing = showingOf(w);
                w->setProperty(modal_detail::kAnswered, state->showing);
                state->sinceAct.start();
                act(w);
                return;
            }
            if (state->waited.elapsed() >= timeoutMs) {
                modal_detail::fail(wanted.isEmpty() ? QStringLiteral("no modal window appeared")
                                                    : QStringLiteral("no modal %1 appeared").arg(wanted));
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        if (showingOf(state->target) != state->showing) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (state->sinceAct.elapsed() >= graceMs) {
            modal_detail::fail(QStringLiteral("modal window %1 stayed open after its answer")
                                   .arg(describeWindow(state->target)));
            timer->stop();
            timer->deleteLater();
            dismissModal(state->target);
        }
    });
    timer->start();
}

} // namespace vok_test

using vok_test::answerModal;
using vok_test::clickButtonNamed;

#pragma once
// Modal windows and the window they are run for.
//
// A panel runs modal windows (message boxes, questions, file and print
// dialogs, a settings load's progress box) inside its own handlers: while one
// is up, the handler's frame waits below the window's event loop, and the
// panel may be asked to close from that loop (by its launcher, by the
// application quitting, by one of its own timers). Freeing the panel then
// would pull the panel from under the frame that waits for the answer.
//
// So a guarded window (Guard) is freed only once every modal loop run on its
// behalf has returned: a deferred deletion (close with delete-on-close,
// deleteLater) that arrives while one runs is held, and posted again when
// the last one has ended. BeginClose, which the window calls when it is
// closed, marks it closing and closes every modal window run on its behalf;
// a runner asked to show a new one for a closing window returns at once, as
// if it had been cancelled. Code after a modal window asks Closing() before
// it goes on with the window's business.
//
// The state lives in the window's dynamic properties, so the launcher and
// each plug-in, which carry their own copy of this code, read it alike.
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ModalGuard {

// Makes window a guarded window (once; later calls change nothing).
void Guard(QWidget* window);
// The guarded window that o belongs to: o itself or its nearest guarded
// parent (a panel's engine, uploads and pages belong to it); null when
// there is none.
QWidget* HostOf(const QObject* o);
// The guarded window of o is closing.
bool Closing(const QObject* o);
// How many modal loops run on behalf of o's guarded window now.
int Depth(const QObject* o);
// Marks window closing and closes every modal window run on its behalf
// (dialogs are rejected); their loops return once control gets back to them.
void BeginClose(QWidget* window);
// Closes window as its own close box would and frees it: at once, unless
// modal loops of its own are still returning to its handlers; then it frees
// itself as soon as the last one has. Every owner that ends a panel (the
// launcher's close-all before an update, the application quitting) goes
// through here.
void Release(QWidget* window);

} // namespace ModalGuard

// Keeps the guarded window that owner belongs to from being freed for as
// long as the scope lives, closing or not: a deferred deletion or a Release
// that comes meanwhile waits until the last hold and the last modal loop
// have ended. For a signal of the window's own link (a socket's readyRead, a
// port's receive event, an engine timer) on its way into the window: the
// window, and everything it owns, outlive the emission, whatever ends the
// window below it.
class HoldScope {
public:
    explicit HoldScope(const QObject* owner);
    ~HoldScope();
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    QPointer<QWidget> m_host;
};

// The objects of an owner that deliver signals into its code (a socket, a
// port's notifier) and that the owner drops while it runs (the link closed
// from a reply handler). Their own emission is still on the stack then, and
// deleteLater() alone does not wait for it: a modal loop or processEvents()
// further down the handler may run the deletion before the emission has
// returned. The owner runs each of their signals inside a Scope and drops
// them through release(): freed at once (deleteLater) when none of its
// emissions is under way, otherwise once the last one has returned. A
// Scope also holds the owner's guarded window (HoldScope). The owner may be
// freed inside a Scope; the objects released meanwhile are not freed with
// it.
class EmissionGuard {
    struct State;

public:
    EmissionGuard();
    ~EmissionGuard();
    EmissionGuard(const EmissionGuard&) = delete;
    EmissionGuard& operator=(const EmissionGuard&) = delete;

    class Scope {
    public:
        Scope(const EmissionGuard& guard, const QObject* owner);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<State> m_state;
        HoldScope m_hold;
    };

    // Frees object (the caller has cut its connections) as soon as no
    // emission is under way.
    void release(QObject* object);

private:
    std::shared_ptr<State> m_state;
};

// Counts one modal loop run on behalf of the guarded window that owner
// belongs to, for as long as the scope lives: a modal window (dialog, which
// BeginClose then closes) or a long operation that spins an event loop of
// its own (dialog null). An owner outside any guarded window is not counted.
class ModalScope {
public:
    explicit ModalScope(const QObject* owner, QWidget* dialog = nullptr);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // The window is closing: show nothing and leave as if cancelled.
    bool ownerClosing() const;

private:
    QPointer<QWidget> m_host;
    bool m_counted = false;
    bool m_closing = false;
};

class QDialog;

// Runs dialog modally for the guarded window that owner belongs to and
// returns its result; whenClosing at once, showing nothing, while that
// window is closing.
int RunModal(QDialog& dialog, const QObject* owner, int whenClosing = 0);

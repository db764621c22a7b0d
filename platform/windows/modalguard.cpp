#include "platform/windows/modalguard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QVariant>

#include <utility>

namespace {

constexpr char kGuarded[] = "vokModalGuarded";
constexpr char kDepth[] = "vokModalDepth";
constexpr char kClosing[] = "vokClosing";
constexpr char kDeletePending[] = "vokDeletePending";
constexpr char kHostOfModal[] = "vokModalHost";

// Holds a deferred deletion of its window while modal loops run for it.
class DeletionHold : public QObject {
public:
    explicit DeletionHold(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("vokModalGuard"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && watched->property(kDepth).toInt() > 0) {
            watched->setProperty(kDeletePending, true);
            return true;
        }
        return false;
    }
};

} // namespace

namespace ModalGuard {

void Guard(QWidget* window)
{
    if (!window || window->property(kGuarded).toBool())
        return;
    window->setProperty(kGuarded, true);
    window->setProperty(kDepth, 0);
    new DeletionHold(window);
}

QWidget* HostOf(const QObject* o)
{
    for (auto* p = const_cast<QObject*>(o); p; p = p->parent()) {
        if (p->isWidgetType() && p->property(kGuarded).toBool())
            return static_cast<QWidget*>(p);
    }
    return nullptr;
}

bool Closing(const QObject* o)
{
    const QWidget* host = HostOf(o);
    return host && host->property(kClosing).toBool();
}

int Depth(const QObject* o)
{
    const QWidget* host = HostOf(o);
    return host ? host->property(kDepth).toInt() : 0;
}

void BeginClose(QWidget* window)
{
    QWidget* host = HostOf(window);
    if (!host)
        return;
    host->setProperty(kClosing, true);
    // Innermost first: a loop that returns runs its caller's code before the
    // outer loops get control back, and that code must find its window shut.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        if (w == host || !w->isVisible() || w->property(kHostOfModal).value<QObject*>() != host)
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        } else {
            w->close();
        }
    }
}

void Release(QWidget* window)
{
    if (!window)
        return;
    QPointer<QWidget> alive(window);
    window->close();
    if (!alive)
        return;
    if (Depth(window) > 0) {
        // Freed by the last modal loop's scope on its way out.
        window->setProperty(kDeletePending, true);
        return;
    }
    delete window;
}

} // namespace ModalGuard

namespace {

void enter(QWidget* host)
{
    host->setProperty(kDepth, host->property(kDepth).toInt() + 1);
}

// The last loop or hold to end frees a window whose deletion waited for it.
void leave(QWidget* host)
{
    const int depth = host->property(kDepth).toInt() - 1;
    host->setProperty(kDepth, depth);
    if (depth == 0 && host->property(kDeletePending).toBool()) {
        host->setProperty(kDeletePending, false);
        host->deleteLater();
    }
}

} // namespace

HoldScope::HoldScope(const QObject* owner) : m_host(ModalGuard::HostOf(owner))
{
    if (m_host)
        enter(m_host);
}

HoldScope::~HoldScope()
{
    if (m_host)
        leave(m_host);
}

struct EmissionGuard::State {
    int depth = 0;
    QList<QPointer<QObject>> released;
};

EmissionGuard::EmissionGuard() : m_state(std::make_shared<State>()) {}

EmissionGuard::~EmissionGuard() = default;

void EmissionGuard::release(QObject* object)
{
    if (!object)
        return;
    if (m_state->depth == 0) {
        object->deleteLater();
        return;
    }
    // Out of its owner, which may go before the emission has returned.
    object->setParent(nullptr);
    m_state->released.append(object);
}

EmissionGuard::Scope::Scope(const EmissionGuard& guard, const QObject* owner)
    : m_state(guard.m_state), m_hold(owner)
{
    ++m_state->depth;
}

EmissionGuard::Scope::~Scope()
{
    if (--m_state->depth > 0)
        return;
    // Posted from inside the emission's own event: run only once it has
    // returned to the event loop.
    const QList<QPointer<QObject>> released = std::exchange(m_state->released, {});
    for (const QPointer<QObject>& o : released) {
        if (o)
            o->deleteLater();
    }
}

ModalScope::ModalScope(const QObject* owner, QWidget* dialog) : m_host(ModalGuard::HostOf(owner))
{
    if (!m_host)
        return;
    m_closing = m_host->property(kClosing).toBool();
    if (m_closing)
        return;
    m_counted = true;
    enter(m_host);
    if (dialog)
        dialog->setProperty(kHostOfModal, QVariant::fromValue<QObject*>(m_host.data()));
}

ModalScope::~ModalScope()
{
    if (m_counted && m_host)
        leave(m_host);
}

bool ModalScope::ownerClosing() const { return m_closing; }

int RunModal(QDialog& dialog, const QObject* owner, int whenClosing)
{
    ModalScope scope(owner, &dialog);
    return scope.ownerClosing() ? whenClosing : dialog.exec();
}

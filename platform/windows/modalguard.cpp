#include "platform/windows/modalguard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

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

ModalScope::ModalScope(const QObject* owner, QWidget* dialog) : m_host(ModalGuard::HostOf(owner))
{
    if (!m_host)
        return;
    m_closing = m_host->property(kClosing).toBool();
    if (m_closing)
        return;
    m_counted = true;
    m_host->setProperty(kDepth, m_host->property(kDepth).toInt() + 1);
    if (dialog)
        dialog->setProperty(kHostOfModal, QVariant::fromValue<QObject*>(m_host.data()));
}

ModalScope::~ModalScope()
{
    if (!m_counted || !m_host)
        return;
    const int depth = m_host->property(kDepth).toInt() - 1;
    m_host->setProperty(kDepth, depth);
    if (depth == 0 && m_host->property(kDeletePending).toBool()) {
        m_host->setProperty(kDeletePending, false);
        m_host->deleteLater();
    }
}

bool ModalScope::ownerClosing() const { return m_closing; }

int RunModal(QDialog& dialog, const QObject* owner, int whenClosing)
{
    ModalScope scope(owner, &dialog);
    return scope.ownerClosing() ? whenClosing : dialog.exec();
}

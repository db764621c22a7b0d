/*
 * Gives skinned buttons their accelerator, dialog result and Enter/Esc behaviour. The caption's
 * mnemonic is grabbed as a window shortcut that clicks the button. Each click ends in ClickDone,
 * which passes ModalResult to the enclosing QDialog before clicked fires. A per-window
 * DialogKeyRouter filters Return, Enter and Esc and offers them to the window's buttons.
 */
#include "framework/controls/skin/skinbutton.h"

#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcutEvent>

SkinButtonBase::SkinButtonBase(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // At construction the button may still be its own window; the ParentChange and Show events
    // retry once it sits in one.
    EnsureRouter();
}

void SkinButtonBase::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    GrabAccelerator();
    CaptionChanged();
}

void SkinButtonBase::SetDefault(bool on)
{
    m_default = on;
    update();
}

QString SkinButtonBase::StripAccelerator(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // Example: "Save && &Exit" gives "Save & Exit", and a trailing lone '&' is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;
            if (i < caption.size() && caption[i] != QLatin1Char('&'))
                out += caption[i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

bool SkinButtonBase::CanFocus() const
{
    return isVisible() && isEnabled() && window()->isEnabled();
}

void SkinButtonBase::GrabAccelerator()
{
    // The old shortcut is released first, so a caption change never leaves two accelerators on the
    // button.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence accel = QKeySequence::mnemonic(m_caption);
    if (!accel.isEmpty())
        m_shortcutId = grabShortcut(accel, Qt::WindowShortcut);
}

void SkinButtonBase::ClickDone()
{
    // Guards against the button being destroyed during done(); in that case clicked is not
    // emitted.
    QPointer<SkinButtonBase> self(this);
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        if (m_modalResult != 0)
            dialog->done(m_modalResult);
        else
            dialog->setResult(0);
    }
    if (self)
        emit clicked();
}

void SkinButtonBase::EnsureRouter()
{
    if (window() != this)
        DialogKeyRouter::For(window());
}

bool SkinButtonBase::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Shortcut: {
        auto* se = static_cast<QShortcutEvent*>(e);
        if (se->shortcutId() == m_shortcutId) {
            if (isEnabled() && CanFocus())
                Click();
            return true;
        }
        break;
    }
    case QEvent::ParentChange:
    case QEvent::Show:
        EnsureRouter();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

DialogKeyRouter::DialogKeyRouter(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("DialogKeyRouter"));
    window->installEventFilter(this);
}

DialogKeyRouter* DialogKeyRouter::For(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children())
        if (auto* router = qobject_cast<DialogKeyRouter*>(child))
            return router;
    return new DialogKeyRouter(window);
}

bool DialogKeyRouter::Route(int key, Qt::KeyboardModifiers modifiers)
{
    const auto buttons = m_window->findChildren<SkinButtonBase*>();
    for (SkinButtonBase* b : buttons) {
        // findChildren also returns buttons inside nested windows, so only those whose top-level
        // is this window may take the key, and the first in child order that wants it wins.
        if (b->window() == m_window && b->WantsDialogKey(key, modifiers)) {
            b->Click();
            return true;
        }
    }
    return false;
}

bool DialogKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    int key = ke->key();
    // Keypad Enter is folded into Return, and the keypad modifier is dropped below, so both Enter
    // keys match the same button rules.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    if (key != Qt::Key_Return && key != Qt::Key_Escape)
        return false;
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (Route(key, mods))
        return true;
    // When no button wanted the key, it is eaten only if swallowing is on; otherwise it continues
    // to the window.
    return m_swallow;
}

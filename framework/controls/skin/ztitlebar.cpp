#include "framework/controls/skin/ztitlebar.h"

#include "framework/controls/skin/ownerform.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

TzTitleBar::TzTitleBar(QObject* owner)
    : QObject(owner)
    , m_form(GetOwnerForm(this))
{
    m_form->installEventFilter(this);
}

TzTitleBar::~TzTitleBar()
{
    EndDrag();
    if (m_form)
        m_form->removeEventFilter(this);
}

void TzTitleBar::Loaded()
{
    SetTitleBarVisible(m_titleBarOnFormShow);
}

bool TzTitleBar::HasTitleBar() const
{
    return !(m_form->windowFlags() & Qt::FramelessWindowHint);
}

void TzTitleBar::SetTitleBarVisible(bool show)
{
    // A form without any frame (a skinned form) is left alone, unless it was
    // this component that took its caption away.
    if (!HasTitleBar() && !m_captionRemovedByUs)
        return;
    if (show == HasTitleBar())
        return Change();
    // Qt measures the client area, so the form keeps its client size when the
    // caption comes or goes: no height correction is needed.
    const bool visible = m_form->isVisible();
    m_form->setWindowFlag(Qt::FramelessWindowHint, !show);
    m_captionRemovedByUs = !show;
    if (visible)
        m_form->show();
    Change();
    m_form->update();
}

void TzTitleBar::Change()
{
    emit OnChange(this);
}

void TzTitleBar::EndDrag()
{
    m_dragging = false;
    if (m_dragWindow) {
        m_dragWindow->removeEventFilter(this);
        m_dragWindow = nullptr;
    }
}

bool TzTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form && event->type() == QEvent::MouseButtonPress) {
        // Reaching the form itself means no child control took the press:
        // it landed on the bare surface (or on a picture or label).
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !m_allowMove || HasTitleBar())
            return false;
        QWindow* window = m_form->windowHandle();
        if (!ProposeMove && window && window->startSystemMove())
            return true;
        // No move offered by the window system (no window manager, offscreen):
        // follow the pointer ourselves. Moves and the release are taken at the
        // window, before any child sees them.
        EndDrag();
        m_dragging = true;
        m_pressGlobal = me->globalPosition().toPoint();
        m_formStart = m_form->pos();
        if (window) {
            m_dragWindow = window;
            window->installEventFilter(this);
        }
        return true;
    }
    if (m_dragging && (watched == m_dragWindow || watched == m_form)) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton)) {
                EndDrag();
                return false;
            }
            const QPoint proposed = m_formStart + (me->globalPosition().toPoint() - m_pressGlobal);
            m_form->move(ProposeMove ? ProposeMove(proposed) : proposed);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                EndDrag();
                return true;
            }
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            EndDrag();
            break;
        default:
            break;
        }
    }
    return false;
}

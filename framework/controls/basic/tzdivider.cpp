/*
 * Paints the etched divider and keeps its size at least 2 by 2. Each setter stores its value and
 * schedules a repaint only when the value really changes. Paint uses Raised to choose which colour
 * comes first, fills the two lines along the top or left edge, and emits painted once the painter
 * has closed.
 */
#include "framework/controls/basic/tzdivider.h"

#include <QPainter>
#include <QResizeEvent>

TzDivider::TzDivider(QWidget* parent) : QWidget(parent)
{
    // The widget is not opaque and has no system background, so every pixel beyond the two lines
    // is left to the parent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(50, 50);
}

void TzDivider::SetOrientation(doType v)
{
    if (v == m_orientation) return;
    m_orientation = v;
    update();
}

void TzDivider::SetRaised(bool v)
{
    if (v == m_raised) return;
    m_raised = v;
    update();
}

void TzDivider::SetWidth(int w) { resize(qMax(2, w), height()); }
void TzDivider::SetHeight(int h) { resize(width(), qMax(2, h)); }

void TzDivider::resizeEvent(QResizeEvent* e)
{
    // A size below 2 given by a layout or a caller is taken back to 2.
    if (e->size().width() < 2 || e->size().height() < 2)
        resize(qMax(2, e->size().width()), qMax(2, e->size().height()));
}

void TzDivider::paintEvent(QPaintEvent*)
{
    {
        // Raised puts the highlight first (top or left) and the shadow second; sunken swaps them.
        const QColor first = m_raised ? Highlight() : Shadow();
        const QColor second = m_raised ? Shadow() : Highlight();
        QPainter p(this);
        if (m_orientation == doHorz) {
            p.fillRect(0, 0, width(), 1, first);
            p.fillRect(0, 1, width(), 1, second);
        } else {
            p.fillRect(0, 0, 1, height(), first);
            p.fillRect(1, 0, 1, height(), second);
        }
    }
    // The painter in the block above has already gone out of scope, so a handler sees the finished
    // lines.
    emit painted();
}

#include "framework/controls/skin/zbiglabel.h"

#include <QEvent>
#include <QPainter>

TzBigLabel::TzBigLabel(QWidget* parent)
    : QLabel(parent)
{
    AdjustBounds();
}

void TzBigLabel::SetCaption(const QString& caption)
{
    setText(caption);
    update();
    AdjustBounds();
}

void TzBigLabel::SetAutoSize(bool on)
{
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    AdjustBounds();
}

void TzBigLabel::SetWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    AdjustBounds();
}

int TzBigLabel::TextFlags(bool measuring) const
{
    int flags = Qt::TextExpandTabs;
    if (m_showAccelChar)
        flags |= Qt::TextShowMnemonic;
    // Long texts break at word ends even without WordWrap, so a long device
    // description is shown whole rather than run off the edge.
    if (!measuring || m_wordWrap || text().size() > 255)
        flags |= Qt::TextWordWrap;
    return flags;
}

void TzBigLabel::AdjustBounds()
{
    if (!m_autoSize)
        return;
    QString t = text();
    // An empty text (or a lone accelerator mark) still measures one line.
    if (t.isEmpty() || (m_showAccelChar && t == QLatin1String("&")))
        t = QStringLiteral(" ");
    const int flags = TextFlags(true);
    const QRect start(0, 0, (flags & Qt::TextWordWrap) ? qMax(1, width()) : 0x7FFFFF, 0x7FFFFF);
    const QRect measured = fontMetrics().boundingRect(start, flags, t);
    const int newWidth = measured.width();
    const int newHeight = measured.height();
    int left = x();
    if (alignment() & Qt::AlignRight)
        left -= newWidth - width();
    setGeometry(left, y(), newWidth, newHeight);
}

void TzBigLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    int flags = TextFlags(false) | Qt::AlignTop;
    if (alignment() & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (alignment() & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    p.drawText(rect(), flags, text());
}

void TzBigLabel::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    emit mouseEnter();
}

void TzBigLabel::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    emit mouseLeave();
}

void TzBigLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
}

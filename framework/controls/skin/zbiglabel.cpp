/*
 * Measures, wraps and paints a label's text with the font metrics, so AutoSize fits the label to a
 * text of any length and a fixed label shows the lines that fit, the last ending in an ellipsis.
 * TextFlags gives the drawing flags to all three users: AdjustBounds measures with them, ShownText
 * tests the fit with them and paintEvent draws with them. ShownText feeds both the paint and the
 * tool tip, so what is painted and what the tip offers agree.
 */
#include "framework/controls/skin/zbiglabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

TzBigLabel::TzBigLabel(QWidget* parent)
    : QLabel(parent)
{
    // Captions often carry a unit's or a file's text: never read it as markup.
    setTextFormat(Qt::PlainText);
    // With AutoSize on by default, the still empty label is sized to one line.
    AdjustBounds();
}

// Only a text Qt would take for markup is converted, into a form that shows it as written; any
// other text comes back unchanged.
QString PlainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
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

// measuring is true only for AdjustBounds: there a short text without WordWrap is measured on one
// line, while painting and the fit test always wrap.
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
    // With wrapping the text is measured within the current width (at least 1); without it, within
    // a width so large that no line breaks.
    const QRect start(0, 0, (flags & Qt::TextWordWrap) ? qMax(1, width()) : 0x7FFFFF, 0x7FFFFF);
    const QRect measured = fontMetrics().boundingRect(start, flags, t);
    const int newWidth = measured.width();
    const int newHeight = measured.height();
    // A right-aligned label keeps its right edge: at x 100 and 50 wide, a text measuring 80 moves
    // it to x 70, still ending at 150.
    int left = x();
    if (alignment() & Qt::AlignRight)
        left -= newWidth - width();
    setGeometry(left, y(), newWidth, newHeight);
}

QString TzBigLabel::ShownText() const
{
    const QString whole = text();
    const QRect room = contentsRect();
    if (whole.isEmpty() || room.width() <= 0)
        return whole;
    const QFontMetrics fm(font());
    const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 0x7FFFFF), TextFlags(false), whole);
    // The height check allows at least one line, so a label lower than its font is not counted as
    // overflowing.
    if (need.width() <= room.width() && need.height() <= qMax(room.height(), fm.height()))
        return whole;

    // How many lines the height holds, measured as the text is measured.
    const int oneLine = fm.boundingRect(QRect(0, 0, 0x7FFF, 0x7FFF), 0, QStringLiteral("X")).height();
    const int step = qMax(1, fm.boundingRect(QRect(0, 0, 0x7FFF, 0x7FFF), 0, QStringLiteral("X\nX")).height() - oneLine);
    const int maxLines = room.height() < oneLine ? 1 : 1 + (room.height() - oneLine) / step;
    QTextOption option;
    // Break as painting does, but break a word too long for a line anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    const QStringList paragraphs = whole.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QString paragraph = paragraphs.at(p);
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room.width());
            if (lines.size() == maxLines - 1) {
                // The last line that fits takes the rest of the text, cut.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs join with spaces, so the last line runs across the line breaks
                // before it is cut.
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs.at(q).trimmed();
                lines << fm.elidedText(rest.trimmed(), Qt::ElideRight, room.width());
                layout.endLayout();
                return lines.join(QLatin1Char('\n'));
            }
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    // Reached when every line fits the height: the text comes back broken into lines, a word too
    // wide broken anywhere, with no ellipsis.
    return lines.join(QLatin1Char('\n'));
}

bool TzBigLabel::Elided() const
{
    const QString shown = ShownText();
    // A text only rebroken into lines does not count; only one cut with the ellipsis does.
    return shown != text() && shown.endsWith(QChar(0x2026));
}

QString TzBigLabel::ShownToolTip() const
{
    if (!toolTip().isEmpty())
        return toolTip();
    return Elided() ? text() : QString();
}

bool TzBigLabel::event(QEvent* e)
{
    // Returning true keeps QLabel from showing a tip; when there is nothing to show, an open tip
    // is hidden.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        QString tip = ShownToolTip();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), PlainToolTip(tip), this);
        }
        return true;
    }
    return QLabel::event(e);
}

void TzBigLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QString shown = ShownText();
    int flags = TextFlags(false) | Qt::AlignTop;
    // An elided text comes in lines that fit already.
    if (shown != text())
        flags &= ~Qt::TextWordWrap;
    if (alignment() & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (alignment() & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    p.drawText(contentsRect(), flags, shown);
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

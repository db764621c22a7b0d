#pragma once
// Does every text of a window fit its place? textFitProblems(window) walks
// the visible labels, buttons, group boxes and item views under a window
// and lists each text that is wider (or, wrapped, taller) than the rectangle
// it is drawn in. A text that is elided on purpose ends in "…" and carries
// the full text in its tool tip; it counts as fitting. A label that elides
// by itself when painting (TzBigLabel) tells what it shows and what its tool
// tip says through the properties "shownText" and "shownToolTip"; the check
// looks at those. Skinned buttons are checked by their caption's rectangle;
// one without a caption (its text only a tool tip) has nothing to fit.
//
//   const QStringList problems = textFitProblems(&form);
//   QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QWidget>

#include "framework/controls/skin/zcfancybutton.h"

namespace textfit_detail {

inline QString nameOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->isWindow()) {
            name = (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                              : p->objectName())
                + QLatin1Char('.') + name;
            break;
        }
    }
    return name;
}

inline bool elidedOnPurpose(const QString& shown, const QString& toolTip)
{
    return shown.endsWith(QChar(0x2026)) && !toolTip.isEmpty();
}

inline QString firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

inline void checkLabel(const QLabel* l, QStringList& out)
{
    const QString text = l->text();
    if (text.isEmpty() || l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    const QVariant shownText = l->property("shownText");
    if (shownText.isValid()) {
        // Paints its own text, broken into lines at its width.
        const QString shown = shownText.toString();
        if (shown != text && shown.endsWith(QChar(0x2026))
            && l->property("shownToolTip").toString() != text)
            out << QStringLiteral("%1: \"%2\" is elided without the whole text in its tool tip")
                       .arg(nameOf(l), firstLine(text));
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                           int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextWordWrap, shown);
        if (need.width() > room.width() || need.height() > room.height())
            out << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                       .arg(nameOf(l), firstLine(shown))
                       .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
        return;
    }
    if (elidedOnPurpose(text, l->toolTip()))
        return;
    // Measured from the top: centring in the huge measuring rectangle would
    // put the text at a half pixel and make it one pixel taller.
    const int align = int(l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    if (l->wordWrap()) {
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                           align | Qt::TextWordWrap, text);
        if (need.height() > room.height() || need.width() > room.width())
            out << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                       .arg(nameOf(l), firstLine(text))
                       .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
        return;
    }
    const QRect need = fm.boundingRect(QRect(0, 0, 100000, 100000), align, text);
    if (need.width() > room.width() || need.height() > room.height())
        out << QStringLiteral("%1: \"%2\" needs %3 x %4, has %5 x %6")
                   .arg(nameOf(l), firstLine(text))
                   .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

inline void checkButton(const QAbstractButton* b, QStringList& out)
{
    if (b->text().isEmpty() || elidedOnPurpose(b->text(), b->toolTip()))
        return;
    // Check boxes and radio buttons know what they need. The size hint of a
    // push or tool button holds the style's minimum width and spacious
    // margins; its text only has to stay inside the button's frame.
    QSize need = b->sizeHint();
    if (!qobject_cast<const QCheckBox*>(b) && !qobject_cast<const QRadioButton*>(b)) {
        QString shown = b->text();
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        need.setWidth(QFontMetrics(b->font()).horizontalAdvance(shown)
                      + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    }
    if (need.width() > b->width())
        out << QStringLiteral("%1: \"%2\" needs %3 wide, has %4")
                   .arg(nameOf(b), b->text()).arg(need.width()).arg(b->width());
}

// A skinned button draws its caption into the rectangle of its current look,
// in bold while it is focused or the default button (the bold look counts).
inline void checkSkinButton(const TzcFancyButton* b, QStringList& out)
{
    QString caption = b->Caption();
    if (caption.isEmpty() || elidedOnPurpose(caption, b->toolTip()))
        return;
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    QFont f = b->font();
    if (b->DefaultLook() == TzcFancyButton::dlfBold)
        f.setBold(true);
    // A button whose caption rectangle was never set draws from its corner.
    QRect room = const_cast<TzcFancyButton*>(b)->TextSize(TzcFancyButton::lkUp).Rect();
    room = room.isEmpty() ? b->rect() : room & b->rect();
    int flags = b->MultipleLines() ? 0 : int(Qt::TextSingleLine);
    if (b->WordWrap())
        flags |= Qt::TextWordWrap;
    const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 100000), flags, caption);
    if (need.width() > room.width() || need.height() > room.height())
        out << QStringLiteral("%1: caption \"%2\" needs %3 x %4, has %5 x %6")
                   .arg(nameOf(b), caption)
                   .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

inline void checkGroupBox(const QGroupBox* g, QStringList& out)
{
    if (g->title().isEmpty())
        return;
    const int need = QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16;
    if (need > g->width())
        out << QStringLiteral("%1: title \"%2\" needs %3 wide, has %4")
                   .arg(nameOf(g), g->title()).arg(need).arg(g->width());
}

inline void checkView(const QAbstractItemView* v, QStringList& out)
{
    const QAbstractItemModel* m = v->model();
    if (!m)
        return;
    const auto* tree = qobject_cast<const QTreeView*>(v);
    const QFontMetrics viewMetrics(v->font());
    const int columns = m->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (tree && tree->isColumnHidden(c))
            continue;
        const int width = tree ? tree->columnWidth(c) : v->viewport()->width();
        if (tree && tree->header() && !tree->header()->isHidden()) {
            const QString heading = m->headerData(c, Qt::Horizontal).toString();
            const int need = viewMetrics.horizontalAdvance(heading)
                             + 2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin);
            if (!heading.isEmpty() && need > width)
                out << QStringLiteral("%1: heading \"%2\" needs %3 wide, has %4")
                           .arg(nameOf(v), heading).arg(need).arg(width);
        }
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || i.data(Qt::ToolTipRole).toString() == text)
                continue;
            // A cell may have a font of its own (a bold version, say).
            const QVariant cellFont = i.data(Qt::FontRole);
            const QFontMetrics fm(cellFont.isValid() ? cellFont.value<QFont>() : v->font());
            int indent = 0;
            if (tree && c == 0)
                indent = tree->rootIsDecorated() ? tree->indentation() : 0;
            const int need = fm.horizontalAdvance(text) + 8 + indent;
            if (need > width)
                out << QStringLiteral("%1: row %2 column %3 \"%4\" needs %5 wide, has %6")
                           .arg(nameOf(v)).arg(r).arg(c).arg(text).arg(need).arg(width);
        }
    }
}

} // namespace textfit_detail

inline QStringList textFitProblems(const QWidget* root)
{
    using namespace textfit_detail;
    QStringList out;
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<const QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w))
            checkLabel(l, out);
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            checkButton(b, out);
        else if (const auto* sb = qobject_cast<const TzcFancyButton*>(w))
            checkSkinButton(sb, out);
        else if (const auto* g = qobject_cast<const QGroupBox*>(w))
            checkGroupBox(g, out);
        else if (const auto* v = qobject_cast<const QAbstractItemView*>(w))
            checkView(v, out);
    }
    return out;
}

// With VOK_SHOTS_DIR set, keeps a picture of a window a test checked.
inline void saveShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

#define VOK_VERIFY_TEXT_FITS(window)                                                               \
    do {                                                                                           \
        const QStringList problems_ = textFitProblems(window);                                     \
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(QLatin1Char('\n'))));             \
    } while (false)

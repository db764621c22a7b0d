/*
 * Fills a combo box with typeface names and, when preview is on, draws rows in their own faces.
 * LoadFontNames takes faces from InstalledFaces or from a source set with SetFaceSource. It sorts
 * them case-insensitively, clears the items and the recent list, and adds each face whose kind the
 * font-type flags allow, with image 0 for TrueType and 1 for raster or device. The constructor
 * installs DrawPreviewFont as the row-drawing hook. For most names that hook only switches the row
 * font. For names in the symbol-font table it draws the name in the normal font and then a sample
 * in the symbol face.
 */
#include "panels/hvk31/controls/dxffontcombo.h"

#include "panels/hvk31/controls/dxfresimages.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSet>

namespace {

// One source is shared by every font combo box; an empty function means the font database is read.
// The function-local static is built on first use.
TdxfFontNameComboBox::FaceSource& faceSource()
{
    static TdxfFontNameComboBox::FaceSource source;
    return source;
}

struct SymbolSample {
    const char* name;
    const char* sample;
};

// Names are matched case-insensitively by FindSymbolFontSample. Each sample is drawn in that face
// after the readable name.
const SymbolSample kSymbolFonts[10] = {
    {"Bookshelf Symbol 1", "eryazxc12345465665"},
    {"Bookshelf Symbol 2", "dgad,yazxc12345465665"},
    {"Bookshelf Symbol 3", "a[]b"},
    {"CommonBullets", "12345790-=][ieadfghjk;/b"},
    {"Marlett", "12344567rylgavn"},
    {"Monotype Sorts", "136790-readf,mvc"},
    {"MS Outlook", "MNBCADGJIE"},
    {"Symbol", "Symbol"},
    {"Webdings", "ERIPKJHGFDSACBM"},
    {"Wingdings", "1267890-][a/IO:JC"},
};

} // namespace

TdxfFontNameComboBox::TdxfFontNameComboBox(QWidget* parent) : TdxfCustomComboBox(parent)
{
    SetAutoSearch(true);
    SetImages(&dxfres::ImageList());
    // The lambda captures this, so the hook is only valid while this box exists.
    OnDrawItem = [this](QObject* sender, int index, bool inMru, bool lastMru, int& imageIndex, bool& checked,
                        int state, QString& text, QPainter& canvas, const hvkctl::TRect& rect, QColor& color,
                        QFont& font, bool& done) {
        DrawPreviewFont(sender, index, inMru, lastMru, imageIndex, checked, state, text, canvas, rect, color, font,
                        done);
    };
    // Filled at once with the default flags, so all three kinds are listed.
    LoadFontNames();
}

QList<TdxfFontNameComboBox::FontFace> TdxfFontNameComboBox::InstalledFaces()
{
    // A set source replaces the database entirely: its faces skip the bracket stripping,
    // truncation and de-duplication below.
    if (faceSource())
        return faceSource()();
    // One entry per typeface: a family offered by several foundries
    // ("Name [foundry]") is listed once, by its plain name.
    QList<FontFace> faces;
    QSet<QString> seen;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        QString name = family;
        // The check bracket > 0 keeps a name that begins with " ["; "Courier [Adobe]" becomes
        // "Courier".
        const qsizetype bracket = name.indexOf(QLatin1String(" ["));
        if (bracket > 0 && name.endsWith(QLatin1Char(']')))
            name.truncate(bracket);
        // Cutting to 32 characters happens before the duplicate check, so two families that differ
        // only after the 32nd character give a single entry.
        name = name.left(32);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const bool scalable = QFontDatabase::isSmoothlyScalable(family);
        // Only 4 or 1 come from here, so kind 2 (device) appears only through a set source.
        faces.append(FontFace{name, scalable ? 4 : 1});
    }
    return faces;
}

void TdxfFontNameComboBox::SetFaceSource(FaceSource source) { faceSource() = std::move(source); }

void TdxfFontNameComboBox::SetFontTypes(TdxfFontTypes types)
{
    // Unchanged flags skip the reload, so the items and the recent list survive.
    if (types == m_fontTypes)
        return;
    m_fontTypes = types;
    LoadFontNames();
}

void TdxfFontNameComboBox::LoadFontNames()
{
    QList<FontFace> faces = InstalledFaces();
    // A stable sort keeps source order among names equal apart from case.
    std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    ClearItems();
    // The recent list is cleared together with the items, so it never names indices of the old
    // list.
    ClearMRUList();
    for (const FontFace& f : std::as_const(faces)) {
        int image = -1;
        // With only ftRaster set, a TrueType face gets image -1 and is skipped; any kind other
        // than 1, 2 or 4 (such as 6) always falls to default and is never listed.
        switch (f.fontType) {
        case 1:
            if (m_fontTypes & ftRaster)
                image = 1;
            break;
        case 2:
            if (m_fontTypes & ftDevice)
                image = 1;
            break;
        case 4:
            if (m_fontTypes & ftTrueType)
                image = 0;
            break;
        default:
            break;
        }
        if (image < 0)
            continue;
        const int at = AddItem(f.name);
        SetImageIndex(at, image);
    }
}

bool TdxfFontNameComboBox::FindSymbolFontSample(const QString& name, QString* sample)
{
    // Both sides are upper-cased, so "wingdings" matches "Wingdings".
    const QString key = name.toUpper();
    for (const SymbolSample& s : kSymbolFonts)
        if (QString::fromLatin1(s.name).toUpper() == key) {
            if (sample)
                *sample = QString::fromLatin1(s.sample);
            return true;
        }
    return false;
}

void TdxfFontNameComboBox::DrawPreviewFont(QObject*, int, bool, bool lastItemInMRUList, int& imageIndex, bool&,
                                           int state, QString& aText, QPainter& aCanvas, const hvkctl::TRect& aRect,
                                           QColor& aColor, QFont& aFont, bool& aDone)
{
    // With preview off nothing changes and aDone stays true, so DrawItem draws the row itself.
    if (!m_previewFont)
        return;
    QString sample;
    if (!FindSymbolFontSample(aText, &sample)) {
        // A plain face only changes the font; DrawItem reapplies the font after the hook, so its
        // default text comes out in that face.
        aFont.setFamily(aText);
        return;
    }
    hvkctl::TRect r = aRect;
    // The last recent row keeps its bottom 3 pixels free for the double line.
    if (lastItemInMRUList)
        r.Bottom -= 3;
    aCanvas.fillRect(r.ToQRect(), aColor);
    int x = 0;
    if (TImageList* images = Images()) {
        x = images->Width();
        if (imageIndex >= 0 && imageIndex < images->Count())
            images->Draw(aCanvas, 1, (aRect.Height() - images->Height() - 2) / 2, imageIndex);
    }
    aCanvas.setPen((state & odSelected) ? hvkctl::colors::HighlightText : QColor(Qt::black));
    const QFontMetrics nameMetrics(aCanvas.font());
    const int nameY = (aRect.Top + aRect.Bottom - nameMetrics.height() - 2) / 2;
    aCanvas.drawText(aRect.Left + x + 3, nameY + nameMetrics.ascent(), aText);
    // The name starts 3 pixels after the image column, so the sample begins 7 pixels after the
    // name ends.
    const int sx = aRect.Left + x + 10 + nameMetrics.horizontalAdvance(aText);
    QFont symbol = aCanvas.font();
    symbol.setFamily(aText);
    aCanvas.setFont(symbol);
    const QFontMetrics symbolMetrics(symbol);
    const int sy = (aRect.Top + aRect.Bottom - symbolMetrics.height() - 2) / 2;
    aCanvas.drawText(sx, sy + symbolMetrics.ascent(), sample);
    if (lastItemInMRUList) {
        aCanvas.fillRect(QRect(aRect.Left, aRect.Bottom - 1, aRect.Width(), 1), Qt::black);
        aCanvas.fillRect(QRect(aRect.Left, aRect.Bottom - 3, aRect.Width(), 1), Qt::black);
    }
    // Everything is drawn, so DrawItem must skip its own drawing and only copy the buffer.
    aDone = false;
}

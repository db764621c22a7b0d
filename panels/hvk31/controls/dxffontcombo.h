#pragma once
// The font-name combo box: the drop-down combo box filled with the names of
// the installed typefaces, each marked as scalable (TrueType mark) or raster,
// completing typed names, and optionally previewing each name in its own
// face, with a sample line for the common symbol fonts.
#include "panels/hvk31/controls/dxfcombobox.h"

#include <functional>

enum TdxfFontType { ftDevice = 1, ftRaster = 2, ftTrueType = 4 };
Q_DECLARE_FLAGS(TdxfFontTypes, TdxfFontType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxfFontTypes)

class TdxfFontNameComboBox : public TdxfCustomComboBox {
    Q_OBJECT
public:
    // One installed face and its kind: 1 raster, 2 device, 4 TrueType;
    // other values (a TrueType device font, 6) are never listed.
    struct FontFace {
        QString name;
        int fontType = 0;
    };
    using FaceSource = std::function<QList<FontFace>()>;

    explicit TdxfFontNameComboBox(QWidget* parent = nullptr);

    TdxfFontTypes FontTypes() const { return m_fontTypes; }
    void SetFontTypes(TdxfFontTypes types);
    QString FontName() const { return Text(); }
    void SetFontName(const QString& name) { SetText(name); }
    bool PreviewFont() const { return m_previewFont; }
    void SetPreviewFont(bool on) { m_previewFont = on; }

    // Rebuilds the items from the installed faces.
    void LoadFontNames();

    // The installed faces: scalable ones count as TrueType, the others as
    // raster; the platform has no device fonts.
    static QList<FontFace> InstalledFaces();
    // Replaces where the faces come from (nullptr: the installed ones).
    static void SetFaceSource(FaceSource source);

    // The sample line of a symbol font (name compared in upper case).
    static bool FindSymbolFontSample(const QString& name, QString* sample);

    // The row drawing installed as OnDrawItem.
    void DrawPreviewFont(QObject* sender, int index, bool itemInMRUList, bool lastItemInMRUList, int& imageIndex,
                         bool& checked, int state, QString& aText, QPainter& aCanvas, const hvkctl::TRect& aRect,
                         QColor& aColor, QFont& aFont, bool& aDone);

private:
    TdxfFontTypes m_fontTypes = TdxfFontTypes(ftDevice | ftRaster | ftTrueType);
    bool m_previewFont = false;
};

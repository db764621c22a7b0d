#pragma once
// The progress and level bar: the splash window's loading bar and the
// firmware-upload bars of the panels. A solid bar or a row of LEDs inside
// optional bevels, a frame and a margin, optionally filled with a tiled
// picture, with an optional caption built from a format pattern.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class TzGauge : public QWidget {
    Q_OBJECT
public:
    enum gaCaptionStyle { gaPctBar, gaTotalBar, gaTotPct, gaPctTot };
    Q_ENUM(gaCaptionStyle)
    enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)

    explicit TzGauge(QWidget* parent = nullptr);

    int Value() const { return FValue; }
    void SetValue(int v);
    virtual void AddValue(int delta);
    int Min() const { return FMin; }
    void SetMin(int v);
    int Max() const { return FMax; }
    void SetMax(int v);
    // (Value - Min) * 100 / (Max - Min), truncated, as a byte.
    quint8 Percent() const;
    void SetPercent(quint8 pct);

    bool DrawOnlyWhenPCTChange() const { return FDrawOnlyWhenPCTChange; }
    void SetDrawOnlyWhenPCTChange(bool on) { FDrawOnlyWhenPCTChange = on; }
    gaCaptionStyle CaptionStyle() const { return FCaptionStyle; }
    void SetCaptionStyle(gaCaptionStyle s);
    QColor BarColor() const { return FBarColor; }
    void SetBarColor(const QColor& c);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& pattern);
    // The caption as drawn (the pattern with its numbers filled in).
    QString DisplayText() const;
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut b);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int w);
    quint8 Margin() const { return FMargin; }
    void SetMargin(quint8 m);
    quint8 SpaceBetweenLed() const { return FSpaceBetweenLed; }
    void SetSpaceBetweenLed(quint8 s);
    int NumberOfLed() const { return FNumberOfLed; }
    void SetNumberOfLed(int n);
    quint8 FrameWidth() const { return FFrameWidth; }
    void SetFrameWidth(quint8 w);
    // The picture tiled over the bar in place of BarColor; the gauge keeps its own copy.
    QImage Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& glyph);

    // The bar area (inside bevels, frame and margin) as left, top, right,
    // bottom with exclusive right and bottom, for callers that align to it.
    QRect BarArea() const;

    // Formats a caption pattern the way the gauge does: %d takes the next
    // integer, %% gives a percent sign; anything else is copied.
    static QString FormatCaption(const QString& pattern, const QList<int>& args);

signals:
    void OnMinimum();
    void OnMaximum();
    void OnPaint();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    virtual void TileGlyph();
    virtual void DoMinimum();
    virtual void DoMaximum();
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    QSize sizeHint() const override { return {75, 30}; }

private:
    void Changed();

    QImage FGlyph;
    QImage FTile;
    bool FDrawOnlyWhenPCTChange = false;
    gaCaptionStyle FCaptionStyle = gaPctBar;
    QColor FBarColor{0xFF, 0x00, 0xFF};
    QColor FColor;
    QString FCaption;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FMin = 0;
    int FMax = 100;
    int FValue = 0;
    quint8 FMargin = 1;
    quint8 FSpaceBetweenLed = 1;
    int FNumberOfLed = 0;
    quint8 FFrameWidth = 0;
};

#pragma once
// A check box drawn entirely from bitmaps: a frame of the shared check-box
// strip (or a pair of the control's own glyphs) with the caption beside it.
// Boxes of one parent with the same positive GroupIndex behave like radio
// buttons.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class TdxfCheckBox : public QWidget {
    Q_OBJECT
public:
    enum TdxfCBAlignment { taLeftJustify, taRightJustify };
    Q_ENUM(TdxfCBAlignment)

    explicit TdxfCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TdxfCBAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TdxfCBAlignment value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    int Style() const { return FStyle; }
    void SetStyle(int value);
    QImage GlyphChecked() const { return FGlyphChecked; }
    QImage GlyphUnChecked() const { return FGlyphUnChecked; }
    QImage CheckedBmp() const { return FGlyphChecked; }
    QImage UnCheckedBmp() const { return FGlyphUnChecked; }
    // The box keeps its own copy of the picture.
    void SetCheckedBmp(const QImage& bmp);
    void SetUnCheckedBmp(const QImage& bmp);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& text);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);

    // A user's click: toggles (within the group rules), fires OnClick, takes the focus.
    virtual void Click();
    void CalcSize();
    // The size of the box picture (the wider and higher of the two state pictures).
    QSize GlyphBox() const;

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void UpdateExclusive();
    void CMButtonPressed(int groupIndex, TdxfCheckBox* sender);
    void DrawImage(QPainter& p, const QRect& rc, int frame, const QImage& own);

    bool FChecked = false;
    bool FAutoSize = true;
    TdxfCBAlignment FAlignment = taRightJustify;
    int FGroupIndex = 0;
    bool FAllowAllUp = true;
    int FStyle = 1;
    QImage FGlyphChecked, FGlyphUnChecked;
    QString FCaption;
    QColor FColor;
    bool FPressed = false;
    bool FAfterDoubleClick = false;
};

#pragma once
// The fader: a track with a draggable thumb and tick marks, horizontal or
// vertical (decided by the control's shape), selecting an integer between Min
// and Max. Keyboard and mouse operable.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QPainter;

class TzSlideBar : public QWidget {
    Q_OBJECT
public:
    enum TzTickStyle { tsNormal, tsOwnerDraw };
    Q_ENUM(TzTickStyle)
    enum TBarTickStyle { ttsLeft, ttsRight, ttsBoth };
    Q_ENUM(TBarTickStyle)
    enum TOrientation { orVertical, orHorizontal };
    Q_ENUM(TOrientation)
    enum TBarStyle { bsLowered, bsRaised };
    Q_ENUM(TBarStyle)
    enum TThumbStyle {
        tsHorzHigh, tsVertHigh, tsHorzLow, tsVertLow, tsSquare, tsSquarehollow, tsLeft, tsRight,
        tsTop, tsBottom, tsRound, tsHorzRound, tsSquarehollowHorz, tsSquarehollowVert,
        tsSquarehollowHLine, tsSquarehollowVLine
    };
    Q_ENUM(TThumbStyle)

    explicit TzSlideBar(QWidget* parent = nullptr);

    int Value() const { return FValue; }
    void SetValue(int v);
    int Min() const { return FMin; }
    void SetMin(int v);
    int Max() const { return FMax; }
    void SetMax(int v);

    bool JumpToMouse() const { return FJumpToMouse; }
    void SetJumpToMouse(bool on) { FJumpToMouse = on; }
    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool on) { FAutoFocus = on; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& c);
    bool SteelLook() const { return FSteelLook; }
    void SetSteelLook(bool on);
    int TickSpace() const { return FTickSpace; }
    void SetTickSpace(int v);
    int TickSize() const { return FTickSize; }
    void SetTickSize(int v);
    TzTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TzTickStyle s);
    TBarTickStyle TickWhere() const { return FTickWhere; }
    void SetTickWhere(TBarTickStyle w);
    int StepPerTick() const { return FStepPerTick; }
    void SetStepPerTick(int step);   // below 1 is raised to 1
    QColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(const QColor& c);
    QColor NonFocusColor() const { return FNonFocusColor; }
    void SetNonFocusColor(const QColor& c);
    QStringList Labels() const { return FLabels; }
    void SetLabels(const QStringList& l) { FLabels = l; }
    // Follows the shape: set anew whenever the size changes.
    TOrientation Orientation() const;
    void SetOrientation(TOrientation o);
    int Thickness() const { return FThickness; }
    void SetThickness(int t);        // 1 to 10; other values are ignored
    TThumbStyle ThumbStyle() const { return FThumbStyle; }
    void SetThumbStyle(TThumbStyle s);
    bool Ticks() const { return FTicks; }
    void SetTicks(bool on);
    TBarStyle Style() const { return FStyle; }
    void SetStyle(TBarStyle s);

    virtual int ValueFromPoint(int x, int y) const;
    virtual bool IsVertical() const { return Orientation() == orVertical; }
    // The thumb's rectangle for the current value and size.
    QRect ThumbRect() const;
    // The thumb picture (transparent where the track shows through).
    QImage ThumbPicture() const { return FThumb; }
    // Track edges as left, top, right, bottom (the inside is L+1..R-1, T+1..B-1).
    void TrackBounds(int& L, int& T, int& R, int& B) const;

signals:
    void OnChange();
    void OnMinimum();
    void OnMaximum();
    void OnMouseEnter();
    void OnMouseLeave();
    void OnKeyDown(int key, Qt::KeyboardModifiers shift);
    void OnKeyUp(int key, Qt::KeyboardModifiers shift);
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // After every mouse release, once the value has been updated.
    void OnMouseUpTwo(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // With TickStyle tsOwnerDraw: draw one tick on canvas at (x, y).
    void OnOwnerDraw(QPainter* canvas, int x, int y, bool left, int tickNum);

protected:
    virtual void UpdateThumbRect();
    virtual QColor TopLeftPen() const;
    virtual QColor BottomRightPen() const;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    QSize sizeHint() const override { return {100, 20}; }

private:
    void BuildThumb();

    int FValue = 0, FMin = 0, FMax = 10;
    bool FJumpToMouse = true;
    bool FAutoFocus = false;
    QColor FColor;
    bool FSteelLook = false;
    int FTickSpace = 3, FTickSize = 4;
    TzTickStyle FTickStyle = tsNormal;
    TBarTickStyle FTickWhere = ttsBoth;
    int FStepPerTick = 1;
    QColor FFocusColor, FNonFocusColor;
    QStringList FLabels;
    mutable TOrientation FOrientation = orHorizontal;
    mutable QSize FOrientedSize;   // the size FOrientation was last decided for
    int FThickness = 2;
    TThumbStyle FThumbStyle = tsVertHigh;
    bool FTicks = true;
    TBarStyle FStyle = bsLowered;

    QImage FThumb;
    int FHalfW = 0, FHalfH = 0;
    QRect FThumbRect;
    bool FDragging = false;
    bool FMoved = false;
    int FPressPos = 0;
};

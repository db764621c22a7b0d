#pragma once
// A small indicator lamp drawn in code: a round or square LED in one of eight
// colours, lit or dark, optionally blinking.
#include <QColor>
#include <QWidget>
#include <functional>

class QTimer;

class TzLed : public QWidget {
    Q_OBJECT
public:
    enum LedColorType { lctRed, lctBlue, lctGreen, lctyellow, lctMangenta, lctGrey, lctCyan, lctWhite, lctUser };
    Q_ENUM(LedColorType)
    enum LedStyleType { lstRound, lstSquare, lstSimpleRound };
    Q_ENUM(LedStyleType)
    // Lets the owner choose a colour for lctUser (the colour passed in is the default).
    using zcGetColor = std::function<void(TzLed* sender, QColor& color)>;

    explicit TzLed(QWidget* parent = nullptr);

    // The lit state (not the widget's enabled state).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool lit);
    LedColorType LEDColor() const { return FLEDColor; }
    void SetLEDColor(LedColorType c);
    LedStyleType LedStyle() const { return FLedStyle; }
    void SetLedStyle(LedStyleType s);
    bool SteelLook() const { return FSteelLook; }
    void SetSteelLook(bool on);
    bool Blink() const { return FBlink; }
    void SetBlink(bool on);
    int BlinkInterval() const { return FBlinkInterval; }
    void SetBlinkInterval(int ms);

    // The blink timer while one exists.
    QTimer* BlinkTimer() const { return FTimer; }
    // The colour drawn now: the lit or dark colour of LEDColor.
    QColor CurrentColor();
    static QColor LitColor(LedColorType c);
    static QColor DarkColor(LedColorType c);
    // The scale of the drawing for a width: width / 17, kept within 1..6.
    static int ScaleFor(int width);

    zcGetColor OnGetOnColor;
    zcGetColor OnGetOffColor;

public slots:
    virtual void BlinkTick();
    virtual void StopBlink();

signals:
    void OnChange();
    void OnPaint();
    void OnMouseEnter();
    void OnMouseLeave();
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    QSize sizeHint() const override { return {17, 17}; }

private:
    void FreeTimer();
    void CreateTimer();

    bool FEnabled = false;
    LedColorType FLEDColor = lctRed;
    LedStyleType FLedStyle = lstRound;
    bool FSteelLook = false;
    bool FBlink = false;
    int FBlinkInterval = 500;
    QTimer* FTimer = nullptr;
};

#pragma once
// The flat, colour-schemed slider of the mixer panel's configuration pages:
// a gradient slide (the groove), a gradient thumb and optional tick marks,
// horizontal or vertical, moved with the mouse or by the program. Colours
// are colour values 0xBBGGRR; 0x8000000F is the button face.
#include "framework/controls/skin/colorref.h"

#include <QRect>
#include <QWidget>

class TXiTrackBar : public QWidget {
    Q_OBJECT
public:
    enum TColorScheme { csCustom, csDesert, csGrass, csSilver, csSky, csRose, csSun };
    enum TTrackBarOrientation { trHorizontal, trVertical };
    enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
    enum TTickStyle { tsNone, tsAuto, tsManual };
    // Indexes of the colour properties.
    enum ColorIndex {
        ciBack = 0, ciTick = 1, ciDisabledTick = 2,
        ciSlideBorder = 10, ciSlideFace = 11, ciSlideGrad = 12,
        ciDisabledSlideBorder = 13, ciDisabledSlideFace = 14, ciDisabledSlideGrad = 15,
        ciDisabledThumbBorder = 16, ciDisabledThumbFace = 17, ciDisabledThumbGrad = 18,
        ciThumbBorder = 20, ciThumbFace = 21, ciThumbGrad = 22,
        ciOverThumbBorder = 30, ciOverThumbFace = 31, ciOverThumbGrad = 32,
        ciDownThumbBorder = 40, ciDownThumbFace = 41, ciDownThumbGrad = 42,
    };
    static constexpr TColorRef clBtnFace = 0x8000000F;

    explicit TXiTrackBar(QWidget* parent = nullptr);

    int Position() const { return m_position; }
    void SetPosition(int v);
    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Frequency() const { return m_frequency; }
    void SetFrequency(int v);
    TTrackBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark TickMarks() const { return m_tickMarks; }
    void SetTickMarks(TTickMark v);
    TTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle v);
    bool SmoothCorners() const { return m_smoothCorners; }
    void SetSmoothCorners(bool v);
    TColorScheme ColorScheme() const { return m_scheme; }
    void SetColorScheme(TColorScheme s);
    TColorRef Color(ColorIndex index) const;
    // Any colour set by hand makes the scheme csCustom.
    void SetColor(ColorIndex index, TColorRef value);

    // Geometry as the last paint or position change left it.
    int ThumbState() const { return m_thumbState; }   // 1 over, 2 held, 3 at rest
    int ThumbOffset() const { return m_thumbOffset; }
    int ThumbWidth() const { return m_thumbWidth; }
    int ThumbLength() const { return m_thumbLength; }
    int TrackLength() const { return m_trackLength; }
    // Rectangles with exclusive right and bottom edges (left, top, right, bottom).
    QRect ThumbRect() const { return m_thumbRect; }
    QRect SlideRect() const { return m_slideRect; }

    // The control's picture, as paint draws it.
    QImage Render();

    QSize sizeHint() const override { return QSize(100, 28); }

signals:
    // Every position set by the program (also to the same value) and every
    // mouse move while the thumb is held.
    void changed(int position);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void computeGeometry();
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    bool insideThumb(const QPoint& p) const;
    TColorRef& slot(ColorIndex index);

    TColorRef m_back = clBtnFace, m_tick = 0, m_disabledTick = 0;
    TColorRef m_slide[3] = {}, m_disabledSlide[3] = {}, m_disabledThumb[3] = {};
    TColorRef m_thumb[3] = {}, m_overThumb[3] = {}, m_downThumb[3] = {};
    TColorScheme m_scheme = csCustom;
    int m_position = 0;
    int m_min = 0;
    int m_max = 10;
    int m_frequency = 1;
    TTrackBarOrientation m_orientation = trHorizontal;
    TTickMark m_tickMarks = tmBottomRight;
    TTickStyle m_tickStyle = tsNone;
    bool m_smoothCorners = true;
    int m_thumbState = 3;
    QRect m_slideRect, m_thumbRect;
    int m_trackLength = 0;
    int m_thumbOffset = 0;
    int m_thumbWidth = 10;
    int m_thumbLength = 20;
};

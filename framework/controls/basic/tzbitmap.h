#pragma once
// A picture control: shows its own copy of a picture at its size, stretched
// to the control, or centred on a field of the key colour; pixels of the key
// colour take the control's colour, or let what lies beneath show through.
// The mixer panel's fader knobs are these.
#include "framework/controls/skin/colorref.h"

#include <QImage>
#include <QWidget>

class TzBitmap : public QWidget {
    Q_OBJECT
public:
    enum zcBitmapDraw { bdDrawNormal, bdDrawStretch, bdDrawCenter };
    // The key colour white; a value with the top bit set (a system colour)
    // turns the key off.
    static constexpr qint64 clWhite = 0xFFFFFF;

    explicit TzBitmap(QWidget* parent = nullptr);

    const QImage& BitMap() const { return m_bitmap; }
    // Copies the picture; drawn normally, the control takes its size (a
    // side of 0 becomes 30).
    void SetBitMap(const QImage& picture);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    qint64 TransparentColor() const { return m_key; }
    // Turns AutoBackColor off.
    void SetTransparentColor(qint64 c);
    bool AutoBackColor() const { return m_autoBack; }
    // On: the key colour is the picture's bottom-left pixel.
    void SetAutoBackColor(bool v);
    bool RealTransparent() const { return m_realTransparent; }
    void SetRealTransparent(bool v);
    zcBitmapDraw DrawType() const { return m_drawType; }
    void SetDrawType(zcBitmapDraw v);
    // The fill of key-coloured pixels when not see-through.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& c);

    // The control's own picture, as paint draws it over backdrop (what lies
    // beneath; only see-through pixels show it).
    QImage Render(const QImage& backdrop = QImage()) const;

signals:
    void painted();
    void mouseEnter();
    void mouseLeave();
    void mouseDown(Qt::MouseButton button, QPoint pos);
    void mouseMove(Qt::MouseButtons buttons, QPoint pos);
    void mouseUp(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void takeBackColor();
    void updateOpacity();

    QImage m_bitmap;
    bool m_transparent = true;
    qint64 m_key = clWhite;
    bool m_autoBack = false;
    bool m_realTransparent = false;
    zcBitmapDraw m_drawType = bdDrawNormal;
    QColor m_color;
};

#pragma once
// The painted background and body dragging of the borderless framework
// windows (panel base, debug window, message box).
//
// TFormImage paints a window's background picture: a steel-blue caption
// band over a light body with a rounded outline. TFormImage::Shape() is the
// outline as a region, used as the window mask. TFormDrag lets the user move
// a borderless window by pressing on any part of it that no control takes.
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

class TFormImage : public QWidget {
    Q_OBJECT
public:
    // captionHeight: height of the caption band at the top.
    TFormImage(QWidget* form, const QRect& geometry, int captionHeight);

    // The outline of the picture in the form's coordinates.
    QRegion Shape() const;
    // Cuts window to the outline (not on headless platforms, which cannot
    // shape windows).
    void ShapeWindow(QWidget* window) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int captionHeight_;
};

class TFormDrag : public QObject {
    Q_OBJECT
public:
    explicit TFormDrag(QWidget* window);

    // Called with every top-left position a drag proposes, before the window
    // goes there; returns where it really goes (edge snapping hooks in here).
    std::function<QPoint(const QPoint& proposed)> ProposeMove;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPoint grabOffset_;
    bool dragging_ = false;
};

// Colours of the framework windows' look.
namespace PlainSkin {
QColor CaptionActive();    // caption label of the active window
QColor CaptionInactive();
QColor BodyText();
}

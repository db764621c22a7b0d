#pragma once
// The list window of the drop-down combo box: a top-level window that never
// becomes active, placed below (or above) the box, with a bar along its
// outer edge holding a close button and a size grip in the corner away from
// the box. It shows the box's recent items above all items. While it is
// shown, a press anywhere outside it closes it and is not delivered.
#include "panels/hvk31/controls/ctlart.h"

#include <QListWidget>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class TdxfCustomComboBox;
class TPopupWindow;

enum TdxfCorner { coTopLeft, coTopRight, coBottomLeft, coBottomRight };

namespace dxfpopup {

using hvkctl::TRect;

// Height of the bar; one more pixel of line separates it from the rows.
constexpr int kBarHeight = 18;
constexpr int kBarArea = kBarHeight + 1;

// Hit-test codes of the four corners.
constexpr int HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18;

// Where a list of R's size goes for a box at screen point p of height h:
// below it, else above it, else on the side with more room cut at the screen
// edge; then shifted to stay within the screen's width.
TRect GetPopupRect(QPoint p, const TRect& r, int h, QSize screen);
TRect GetPopupRect(QPoint p, const TRect& r, int h); // primary screen
// The grip's corner for box rectangle a and list rectangle b.
TdxfCorner GetCornerForRects(const TRect& a, const TRect& b, int screenWidth);
TdxfCorner GetCornerForRects(const TRect& a, const TRect& b); // primary screen
int GetHitTestByCorner(TdxfCorner c);
inline bool BarAtTop(TdxfCorner c) { return c == coTopLeft || c == coTopRight; }

// Bar layout: the close button and the grip within bar rectangle bar.
TRect CloseButtonRect(const TRect& bar, TdxfCorner c);
TRect SizeGripRect(const TRect& bar, TdxfCorner c);

} // namespace dxfpopup

// The rows of the list window.
class TPopupList : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupList(TPopupWindow* window);

    // Everything repainted since the last call (for checking what a change
    // redraws).
    QRegion TakePaintedRegion();
    hvkctl::TRect ItemRect(int row) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    TPopupWindow* m_window;
    QRegion m_painted;
};

class TPopupWindow : public QWidget {
    Q_OBJECT
    friend class TPopupList;
    friend class TdxfCustomComboBox;

public:
    explicit TPopupWindow(TdxfCustomComboBox* owner);
    ~TPopupWindow() override;

    TdxfCustomComboBox* Combo() const { return m_combo; }
    TPopupList* List() const { return m_list; }

    // Installs the outside-press watch and shows the window without
    // activating it.
    void Show();
    // Hides the window, removes the watch and (refocus) gives the focus to
    // the box.
    void Hide(bool refocus = true);

    TdxfCorner Corner() const { return m_corner; }
    // Window coordinates.
    dxfpopup::TRect BarRect() const;
    dxfpopup::TRect CloseRect() const { return m_closeRect; }
    dxfpopup::TRect GripRect() const { return m_gripRect; }
    bool CloseHot() const { return m_closeHot; }
    bool ClosePressed() const { return m_closePressed; }
    bool Sizing() const { return m_sizing; }

    // Row height and drawing, as the list asks for them.
    int MeasureItem(int row) const;
    void DrawItem(QPainter& canvas, int row, const QRect& rect, int state);
    // Toggles the check mark of row's item and repaints both rows showing it.
    void ToggleCheck(int row);
    // The box's button drag: the row under a screen point becomes current;
    // releasing there chooses it.
    void TrackAt(const QPoint& global);
    bool ReleaseAt(const QPoint& global);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void UpdateCorner();
    void LayoutParts();
    void SelectRow(int row);

    TdxfCustomComboBox* m_combo;
    TPopupList* m_list;
    TdxfCorner m_corner = coBottomRight;
    dxfpopup::TRect m_closeRect;
    dxfpopup::TRect m_gripRect;
    bool m_closeHot = false;
    bool m_closePressed = false;
    bool m_sizing = false;
    QPoint m_sizeStartGlobal;
    QRect m_sizeStartGeometry;
};

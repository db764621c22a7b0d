#pragma once
// Magnetic windows: while the user moves a window it jumps to the edge of a
// partner window or of the desktop work area when it comes within
// SnapDistance pixels of it.
//
// Rectangles here are window rectangles in screen coordinates with exclusive
// right and bottom edges (WinRect), so the offsets below are exact pixel
// counts. Frame metrics are the width and height of the window-manager frame
// around a client area; for our frameless windows they are 0.
#include <QPointer>
#include <QRect>
#include <QtGlobal>
#include <optional>

class QWidget;

struct WinRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    static WinRect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const WinRect&) const = default;
};

// A proposed window position: left x, top y, width cx, height cy.
struct WindowPos {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const WindowPos&) const = default;
};

struct FrameMetrics {
    int CXF = 0;   // sizing-frame width
    int CYF = 0;   // sizing-frame height
};

enum DockSides : qint16 { dsNone = 0, dsLeft = 1, dsRight = 2, dsAbove = 4, dsBelow = 8 };

// What a magnetic window keeps. A "docking" window (the debug window) snaps
// only while it is active and not suppressed, and records the partner side it
// docked to; the others snap on every move and keep DockSide at 0.
struct SnapFields {
    QPointer<QWidget> PartnerWnd;   // may be null: then only the work area attracts
    QRect WorkArea;                 // read at creation and when the desktop changes
    bool Snapped = false;           // result of the last run
    int SnapDistance = 25;
    qint16 DockSide = dsNone;
    bool IsActive = false;
    bool SnapSuppressed = true;     // the docking window starts suppressed
    bool Docking = false;           // true for the debug window
};

// The rule itself, free of any window: partnerRect is the partner's window
// rectangle when there is a visible partner, nullopt otherwise. May change
// pos.x and pos.y, never the size.
void SnapToEdges(SnapFields& f, WindowPos& pos, const std::optional<WinRect>& partnerRect,
                 const FrameMetrics& frame);

// Whether window positions are absolute screen positions on this display
// (not so under Wayland, where a client cannot place its windows).
bool SnapSupported();

// The frame of a window as the window manager draws it (0 for frameless ones).
FrameMetrics FrameMetricsOf(const QWidget* wnd);

// Re-reads the desktop work area into the fields (on creation and whenever the
// screen geometry changes).
void RefreshWorkArea(SnapFields& f);

// For a window's move handling: runs the rule for wnd proposed at the frame
// position topLeft (its partner read from f.PartnerWnd) and returns where the
// window should go. Returns topLeft unchanged where snapping is unsupported.
QPoint SnapWindowMove(QWidget* wnd, SnapFields& f, const QPoint& topLeft);

// The pure placement of a docked follower: where a window of followerSize that
// is docked at dockSide goes beside an owner whose window rectangle is S.
// nullopt for dockSide 0 (it stays where it is).
std::optional<QPoint> DockedFollowerPos(const WinRect& S, qint16 dockSide, const QSize& followerSize,
                                        const FrameMetrics& frame);

// For a window that drags its docked debug window along: call after running
// the rule on the owner's own move, with the owner's window rectangle as it was
// before this move. Does nothing when the follower is missing or hidden.
void FollowDockedWindow(const QRect& ownerFrameBeforeMove, QWidget* follower, SnapFields& followerFields);

#pragma once
// Where the suite's windows open. A dialog, message box or other secondary
// window opens over (or next to) the window that opened it, its owner, and is
// transient for it, so the window manager keeps it above the owner; every
// window opens inside the work area of its screen, and one that would fall
// partly outside (a position saved on a larger desktop, an owner close to a
// screen edge) is moved in.
//
// Rectangles are in screen coordinates. A shaped window counts by what the
// user sees of it: its outline, not the unused client area beyond it.
#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace WindowPlacement {

enum class Mode {
    // Centred over its owner every time it is shown (dialogs, message boxes);
    // without an owner, centred on the work area.
    OverOwner,
    // Next to its owner the first time it is shown (tool windows such as the
    // debug log); after that it stays where the user left it.
    BesideOwner,
    // Stays where its code or the user put it (main windows, panels).
    Free,
};

// What the user sees of w: its frame, cut to its outline when it has one.
QRect VisibleRect(const QWidget* w);

// The work area of the screen that shows the middle of rect (else the one
// that shows most of it, else the primary screen).
QRect WorkAreaFor(const QRect& rect);

// rect moved by the least distance that brings it inside area. One larger
// than area keeps its left and top edges inside (the caption band and the
// title buttons are there).
QRect MovedInside(QRect rect, const QRect& area);

// The window w belongs to: the window of its parent, or when that is not
// shown, the nearest shown window further up. Null for a window of its own.
QWidget* OwnerOf(const QWidget* w);

// Moves w so that what the user sees of it is centred over what the user
// sees of owner (on the work area when owner is null), inside the work area.
void CentreOver(QWidget* w, const QWidget* owner);

// Moves w next to owner, top edges level: on its right when it fits there,
// else on its left, else below, else above; else centred over it. Always
// inside the work area.
void PlaceBeside(QWidget* w, const QWidget* owner);

// Moves w into the work area of the screen it is on when part of it is
// outside.
void KeepInside(QWidget* w);

// Moves w, already placed, by whole steps of step pixels, so that none of
// the others that show starts within half a step of it and each keeps its
// top left corner and caption band in view: down and right where that stays
// inside the work area, else straight down, else straight right; where no
// such place is free, w stays.
void Cascade(QWidget* w, const QList<const QWidget*>& others, int step);

// Makes w's window transient for owner's (nothing when either has none).
void MakeTransient(QWidget* w, const QWidget* owner);

// The placing of a window that is being shown (call it from its Show event,
// before the window system shows it): transient for its owner, and placed by
// mode. firstShow: whether it is the first time the window is shown.
void PlaceForShow(QWidget* w, Mode mode, bool firstShow);

} // namespace WindowPlacement

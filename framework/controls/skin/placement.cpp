/*
 * Places skinned windows in screen coordinates, measured by what the user sees. The placers
 * measure with VisibleRect, take the work area under the result from WorkAreaFor, test or clamp a
 * target rectangle with MovedInside and move the window by the gap between its frame position and
 * its visible corner. PlaceForShow, called on a show event, finds the owner, makes the window
 * transient for it and dispatches on Mode.
 */
#include "framework/controls/skin/placement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

namespace {

QRect AvailableOf(const QScreen* screen)
{
    return screen ? screen->availableGeometry() : QRect();
}

// Moves w so that what the user sees of it starts at topLeft.
void MoveSeenTo(QWidget* w, const QPoint& topLeft)
{
    // For a window, pos() is where its frame starts; the visible part may
    // start further in (a frame, an outline that leaves the edge). Moved
    // also when it is there already: that marks the place as chosen, so a
    // dialog does not centre itself on its parent's whole rectangle after.
    w->move(w->pos() + (topLeft - VisibleRect(w).topLeft()));
}

// Checks only the horizontal fit; for the side candidates in PlaceBeside, any vertical overflow is
// then corrected by MovedInside.
bool FitsAcross(const QRect& r, const QRect& area)
{
    return r.left() >= area.left() && r.right() <= area.right();
}

bool FitsDown(const QRect& r, const QRect& area)
{
    return r.top() >= area.top() && r.bottom() <= area.bottom();
}

} // namespace

QRect VisibleRect(const QWidget* w)
{
    if (!w)
        return {};
    if (!w->isWindow())
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QRect frame = w->frameGeometry();
    const QRegion mask = w->mask();
    if (mask.isEmpty())
        return frame;
    // The mask is in widget-local coordinates, so it is shifted to the client origin (geometry,
    // not frame) and clipped to the client area: a 400x300 client at (100,80) with mask bounds
    // (4,0,392,300) gives (104,80,392,300).
    const QRect outline = mask.boundingRect().translated(w->geometry().topLeft()) & w->geometry();
    return outline.isEmpty() ? frame : outline;
}

QRect WorkAreaFor(const QRect& rect)
{
    // screenAt gives null when the centre lies on no screen, between or beyond monitors; then the
    // screen with the largest overlap is taken.
    if (QScreen* screen = QGuiApplication::screenAt(rect.center()))
        return AvailableOf(screen);
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry() & rect;
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return AvailableOf(best ? best : QGuiApplication::primaryScreen());
}

QRect MovedInside(QRect rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    // Right and bottom first, so that a window larger than the area ends
    // with its left and top edges inside.
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    // Example: a 900-wide rect at x=0 in an area spanning 0..799 has its right moved to 799, which
    // puts its left at -100; the left is then moved back to 0, so it overhangs only on the right.
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

QWidget* OwnerOf(const QWidget* w)
{
    auto above = [](const QWidget* x) -> QWidget* {
        // Takes the parent's window, not the parent itself, so an owner is always top-level; a
        // widget without a parentWidget gives null.
        return x && x->parentWidget() ? x->parentWidget()->window() : nullptr;
    };
    QWidget* owner = above(w);
    // Hidden owners are skipped, so a window is never placed against one the user cannot see.
    while (owner && !owner->isVisible())
        owner = above(owner);
    return owner;
}

void CentreOver(QWidget* w, const QWidget* owner)
{
    if (!w)
        return;
    QRect target(QPoint(0, 0), VisibleRect(w).size());
    QRect area;
    if (owner) {
        const QRect seen = VisibleRect(owner);
        area = WorkAreaFor(seen);
        target.moveCenter(seen.center());
    } else {
        area = AvailableOf(w->screen());
        target.moveCenter(area.center());
    }
    MoveSeenTo(w, MovedInside(target, area).topLeft());
}

void PlaceBeside(QWidget* w, const QWidget* owner)
{
    if (!w)
        return;
    if (!owner) {
        KeepInside(w);
        return;
    }
    const QRect o = VisibleRect(owner);
    const QSize size = VisibleRect(w).size();
    const QRect area = WorkAreaFor(o);
    // The candidates touch the owner's outline edge to edge (one pixel past right or bottom, since
    // QRect's right and bottom are inclusive), with tops or lefts aligned.
    const QRect right(QPoint(o.right() + 1, o.top()), size);
    const QRect left(QPoint(o.left() - size.width(), o.top()), size);
    const QRect below(QPoint(o.left(), o.bottom() + 1), size);
    const QRect above(QPoint(o.left(), o.top() - size.height()), size);
    // Sides are tried before below and above; a side candidate only has to fit across, and the
    // clamp then pulls it up if it runs off the bottom.
    for (const QRect& r : {right, left}) {
        if (FitsAcross(r, area)) {
            MoveSeenTo(w, MovedInside(r, area).topLeft());
            return;
        }
    }
    for (const QRect& r : {below, above}) {
        if (FitsDown(r, area)) {
            MoveSeenTo(w, MovedInside(r, area).topLeft());
            return;
        }
    }
    CentreOver(w, owner);
}

void KeepInside(QWidget* w)
{
    if (!w)
        return;
    const QRect seen = VisibleRect(w);
    const QRect inside = MovedInside(seen, WorkAreaFor(seen));
    if (inside != seen)
        MoveSeenTo(w, inside.topLeft());
}

void Cascade(QWidget* w, const QList<const QWidget*>& others, int step)
{
    if (!w || step <= 0)
        return;
    QList<QPoint> starts;
    for (const QWidget* o : others)
        if (o && o != w && o->isVisible())
            starts << VisibleRect(o).topLeft();
    // Two corners collide when both coordinates differ by less than step/2+1; with a step of 20,
    // that means within 10 pixels.
    const auto taken = [&starts, step](const QPoint& p) {
        for (const QPoint& s : std::as_const(starts))
            if (qAbs(s.x() - p.x()) < step / 2 + 1 && qAbs(s.y() - p.y()) < step / 2 + 1)
                return true;
        return false;
    };
    const QRect first = VisibleRect(w);
    if (!taken(first.topLeft()))
        return;
    // Down and right first, then straight down, then straight right: the
    // first place inside the work area where no other window starts.
    const QRect area = WorkAreaFor(first);
    for (const QPoint& dir : {QPoint(1, 1), QPoint(0, 1), QPoint(1, 0)}) {
        for (int i = 1;; ++i) {
            const QRect r = first.translated(dir * (i * step));
            // A candidate that clamping would move has left the work area, so this direction is
            // exhausted and the next one is tried.
            if (MovedInside(r, area) != r)
                break;
            if (!taken(r.topLeft())) {
                MoveSeenTo(w, r.topLeft());
                return;
            }
        }
    }
}

void MakeTransient(QWidget* w, const QWidget* owner)
{
    if (!w || !owner || w == owner)
        return;
    QWindow* window = w->windowHandle();
    QWindow* ownerWindow = owner->windowHandle();
    if (window && ownerWindow && window->transientParent() != ownerWindow)
        window->setTransientParent(ownerWindow);
}

void PlaceForShow(QWidget* w, Mode mode, bool firstShow)
{
    if (!w)
        return;
    QWidget* owner = OwnerOf(w);
    MakeTransient(w, owner);
    switch (mode) {
    case Mode::OverOwner:
        CentreOver(w, owner);
        break;
    case Mode::BesideOwner:
        // BesideOwner puts the window beside its owner only on the first show when it has one;
        // later shows just clamp, so the user's position is kept.
        if (firstShow && owner)
            PlaceBeside(w, owner);
        else
            KeepInside(w);
        break;
    case Mode::Free:
        KeepInside(w);
        break;
    }
}

} // namespace WindowPlacement

/*
 * Applies the magnetic-window rule to moving windows. SnapWindowMove turns a proposed frame
 * position into a WindowPos, reads the partner's frame when there is one, and passes both to
 * SnapToEdges. SnapToEdges pulls the window first against the partner's edges and then against the
 * work area cached in SnapFields, so the work area is only as current as the last RefreshWorkArea.
 * FollowDockedWindow uses DockedFollowerPos to carry a docked window along with its owner.
 * SnapWindowMove and FollowDockedWindow do nothing when the platform name starts with "wayland".
 */
#include "framework/controls/basic/snap.h"

#include "platform/windows/winmsg.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

void SnapToEdges(SnapFields& f, WindowPos& pos, const std::optional<WinRect>& partnerRect,
                 const FrameMetrics& frame)
{
    // A docking window that is suppressed or inactive returns here, leaving Snapped and DockSide
    // as the last run set them.
    if (f.Docking && (f.SnapSuppressed || !f.IsActive))
        return;
    const int d = f.SnapDistance;
    const int CXF = frame.CXF, CYF = frame.CYF;
    f.Snapped = false;

    if (partnerRect) {
        const WinRect& P = *partnerRect;
        // Example with P.Right 500, d 25, CXF 0: a left edge anywhere in 475..525, with y strictly
        // inside the partner's height, moves to x 499 and y P.Top. If the band matches but y is
        // outside, the left-side test below is not tried.
        if (P.Right - d <= pos.x && pos.x <= P.Right + d) {
            if (P.Top < pos.y && pos.y < P.Bottom) {
                pos.x = P.Right - CXF - 1;
                pos.y = P.Top;
                f.Snapped = true;
                if (f.Docking) f.DockSide = dsRight;
            }
        } else if (P.Left - d <= pos.x + pos.cx && pos.x + pos.cx <= P.Left + d && P.Top < pos.y && pos.y < P.Bottom) {
            // Puts the window's right edge CXF + 1 past the partner's left edge. Example with
            // P.Left 100, cx 200, CXF 0: x becomes -99 and the right edge 101.
            pos.x = P.Left - pos.cx + CXF + 1;
            pos.y = P.Top;
            f.Snapped = true;
            if (f.Docking) f.DockSide = dsLeft;
        }
        // This pass runs after the horizontal one and sees its changed pos.x, so a window matching
        // both passes ends at x P.Left and takes this pass's DockSide.
        if (P.Bottom - d <= pos.y && pos.y <= P.Bottom + d) {
            if (P.Left < pos.x && pos.x < P.Right) {
                pos.y = P.Bottom - CYF;
                pos.x = P.Left;
                f.Snapped = true;
                if (f.Docking) f.DockSide = dsBelow;
            }
        } else if (P.Top - d <= pos.y + pos.cy && pos.y + pos.cy <= P.Top + d && P.Left < pos.x && pos.x < P.Right) {
            pos.y = P.Top - pos.cy + CYF;
            pos.x = P.Left;
            f.Snapped = true;
            if (f.Docking) f.DockSide = dsAbove;
        }
    }

    // The work area wins over the partner. The absolute value on the left and
    // top edges lets a window pushed a little past the screen edge come back.
    const QRect& wa = f.WorkArea;
    const WinRect W = WinRect::fromQRect(wa);
    // Example with W.Left 0 and d 25: x -20 gives |x| 20, so x becomes -1. On the right, W.Right
    // 1920 and cx 300 give x 1622, with the right edge at 1922.
    if (std::abs(pos.x) <= W.Left + d) {
        pos.x = W.Left - 1;
        f.Snapped = true;
    } else if (W.Right - d <= pos.x + pos.cx && pos.x + pos.cx <= W.Right + d) {
        pos.x = W.Right - pos.cx + 2;
        f.Snapped = true;
    }
    if (std::abs(pos.y) <= W.Top + d) {
        pos.y = W.Top - 1;
        f.Snapped = true;
    } else if (W.Bottom - d <= pos.y + pos.cy && pos.y + pos.cy <= W.Bottom + d) {
        pos.y = W.Bottom - pos.cy + 1;
        f.Snapped = true;
    }

    // DockSide is cleared only when nothing snapped. A run where only the work area snapped keeps
    // the previous side.
    if (f.Docking && !f.Snapped)
        f.DockSide = dsNone;
}

bool SnapSupported()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

FrameMetrics FrameMetricsOf(const QWidget* wnd)
{
    if (!wnd)
        return {};
    const QRect frame = wnd->frameGeometry();
    const QRect client = wnd->geometry();
    // The left frame width and the bottom frame height, clamped at 0. A null widget gives zeros.
    return {qMax(0, client.left() - frame.left()), qMax(0, frame.bottom() - client.bottom())};
}

void RefreshWorkArea(SnapFields& f)
{
    f.WorkArea = WorkArea();
}

QPoint SnapWindowMove(QWidget* wnd, SnapFields& f, const QPoint& topLeft)
{
    if (!wnd || !SnapSupported())
        return topLeft;
    const QSize size = wnd->frameGeometry().size();
    WindowPos pos{topLeft.x(), topLeft.y(), size.width(), size.height()};
    std::optional<WinRect> partner;
    // The partner is ignored when it is gone, when it is the moving window itself, or when it is
    // hidden.
    if (f.PartnerWnd && f.PartnerWnd != wnd && f.PartnerWnd->isVisible())
        partner = WinRect::fromQRect(f.PartnerWnd->frameGeometry());
    SnapToEdges(f, pos, partner, FrameMetricsOf(wnd));
    // Only the top-left is returned, because the rule never changes the size.
    return {pos.x, pos.y};
}

std::optional<QPoint> DockedFollowerPos(const WinRect& S, qint16 dockSide, const QSize& followerSize,
                                        const FrameMetrics& frame)
{
    // The same offsets SnapToEdges uses against a partner, with the owner as the partner. For
    // example, dsRight gives S.Right - CXF - 1, which matches the right-edge snap.
    switch (dockSide) {
    case dsBelow: return QPoint(S.Left, S.Bottom - frame.CYF);
    case dsAbove: return QPoint(S.Left, S.Top + frame.CYF - followerSize.height());
    case dsLeft:  return QPoint(S.Left + frame.CXF - followerSize.width() + 1, S.Top);
    case dsRight: return QPoint(S.Right - frame.CXF - 1, S.Top);
    default:      return std::nullopt;
    }
}

void FollowDockedWindow(const QRect& ownerFrameBeforeMove, QWidget* follower, SnapFields& followerFields)
{
    if (!follower || !follower->isVisible() || !SnapSupported())
        return;
    // The follower must not snap on its own while it is being carried.
    followerFields.SnapSuppressed = true;
    const auto at = DockedFollowerPos(WinRect::fromQRect(ownerFrameBeforeMove), followerFields.DockSide,
                                      follower->frameGeometry().size(), FrameMetricsOf(follower));
    if (at)
        follower->move(*at);
    // Suppression is left off afterwards, even if it was on before the call.
    followerFields.SnapSuppressed = false;
}

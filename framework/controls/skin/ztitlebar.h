#pragma once
// Placed on every skinned form: lets the user drag a form that has no caption
// bar by pressing anywhere on the form's own surface (a press that no child
// control takes), and can add or remove the form's caption bar.
#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;
class QWindow;

class TzTitleBar : public QObject {
    Q_OBJECT
public:
    // owner: the form or an object below it. Throws EComponentError("NoForm")
    // when no owner is a form.
    explicit TzTitleBar(QObject* owner);
    ~TzTitleBar() override;

    bool TitleBarOnFormShow() const { return m_titleBarOnFormShow; }
    void SetTitleBarOnFormShow(bool on) { m_titleBarOnFormShow = on; }
    // The spelling is the property's established name; forms set it by it.
    bool AllowMoveWhitoutTitle() const { return m_allowMove; }
    void SetAllowMoveWhitoutTitle(bool on) { m_allowMove = on; }

    // Applies TitleBarOnFormShow to the form (a frameless skinned form keeps
    // its style; the title bar then only provides the dragging).
    void Loaded();
    bool HasTitleBar() const;
    void SetTitleBarVisible(bool show);

    QWidget* Form() const { return m_form; }

    // When set, the drag asks it for every top-left position it proposes and
    // moves the form where it answers (edge snapping hooks in here). The drag
    // then follows the pointer itself instead of handing the move to the
    // window system, which would not ask.
    std::function<QPoint(const QPoint& proposed)> ProposeMove;

signals:
    // After the caption bar was added or removed.
    void OnChange(QObject* sender);

protected:
    virtual void Change();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndDrag();

    QWidget* m_form = nullptr;
    bool m_titleBarOnFormShow = true;
    bool m_allowMove = true;
    bool m_captionRemovedByUs = false;
    // Manual drag where the window system offers no move of its own.
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_formStart;
    QWindow* m_dragWindow = nullptr;
};

#pragma once
// What the skinned push buttons share towards the keyboard and the dialog:
// caption with an accelerator ("&S" clicks on Alt+S), Default (Enter),
// Cancel (Esc) and ModalResult (copied to the owning dialog on every click).
//
// Enter and Esc that no control took travel up to the window; a
// DialogKeyRouter on the window hands them to the first button that wants
// them. A control that wants Enter itself (a multi-line edit, a focused
// button) takes it before it gets there.
#include <QObject>
#include <QWidget>

class SkinButtonBase : public QWidget {
    Q_OBJECT
public:
    explicit SkinButtonBase(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    bool Default() const { return m_default; }
    virtual void SetDefault(bool on);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool on) { m_cancel = on; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }

    // The caption as shown: "&&" gives "&", a single "&" marks the
    // accelerator and is not shown.
    static QString StripAccelerator(const QString& caption);

    // Visible and enabled, with every parent.
    bool CanFocus() const;

    // Whether this button takes a dialog key (Enter or Esc that reached the
    // window unhandled). Each button kind has its own rule.
    virtual bool WantsDialogKey(int key, Qt::KeyboardModifiers modifiers) const = 0;

    // The button's click: ends in ClickDone(), which sets the dialog's result
    // and fires clicked().
    virtual void Click() = 0;

signals:
    void clicked();

protected:
    // Sets the owning dialog's result to ModalResult (a non-zero result ends
    // the dialog through done()), then emits clicked(). The result is set
    // before clicked() runs, as dialog code relies on.
    void ClickDone();
    virtual void CaptionChanged() { update(); }

    bool event(QEvent* e) override;

private:
    void EnsureRouter();
    void GrabAccelerator();

    QString m_caption;
    bool m_default = false;
    bool m_cancel = false;
    int m_modalResult = 0;
    int m_shortcutId = 0;
};

// One per window; created on demand by the buttons (and by SkinnedWindow).
class DialogKeyRouter : public QObject {
    Q_OBJECT
public:
    static DialogKeyRouter* For(QWidget* window);

    // Skinned windows swallow Enter and Esc that no button wanted, so that a
    // skinned dialog does not close on Esc without a Cancel button.
    void SetSwallowUnhandled(bool on) { m_swallow = on; }
    bool SwallowUnhandled() const { return m_swallow; }

    // Offers the key to the window's buttons; true when one clicked.
    bool Route(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogKeyRouter(QWidget* window);
    QWidget* m_window;
    bool m_swallow = false;
};

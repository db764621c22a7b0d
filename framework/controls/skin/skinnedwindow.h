#pragma once
// Puts a form into the suite's skin in one call: the window is cut from its
// background picture (FormImage) with the key colour every time it is shown,
// dragged by its surface, its caption label turns white while the window is
// active and black while it is not, and Enter/Esc that no control or button
// took are swallowed (a skinned dialog closes only through its buttons).
// The window's title (what the task bar and the window switcher show) is the
// caption label's text, and every show places the window (placement.h): a
// dialog centred over the window that opened it, a tool window with an owner
// next to it the first time, and any window inside the work area.
//
//   auto* image = SkinnedWindow::MakeFormImage(this, SkinArt::FormBackground({435, 164}));
//   new SkinnedWindow(this, image, CaptionLabel);
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/colorref.h"
#include "framework/controls/skin/placement.h"

#include <QObject>

class QImage;
class QLabel;
class QRect;
class QString;
class QWidget;
class TzcFancyButton;
class TzcFancyForm;
class TzTitleBar;

class SkinnedWindow : public QObject {
    Q_OBJECT
public:
    // form: the top-level widget; formImage: the label holding the background
    // picture (its pixmap gives the outline); captionLabel may be null.
    SkinnedWindow(QWidget* form, QLabel* formImage, QLabel* captionLabel, TColorRef keyColour = kKeyFuchsia);

    // A label "FormImage" at (0, 0) showing picture, below every other child.
    static QLabel* MakeFormImage(QWidget* form, const QImage& picture);

    // The bold caption "CaptionLabel" at the left of the caption band; it
    // lets the mouse through so the band still drags the window.
    static QLabel* MakeCaptionLabel(QWidget* form, const QString& text);

    // A dressed dialog button at place whose click ends the dialog with
    // modalResult; text is its tool tip and accessible name.
    static TzcFancyButton* MakeDialogButton(QWidget* parent, const char* name, const QString& text,
                                            const QRect& place, SkinArt::Glyph glyph, int modalResult);

    // A dressed button that takes no focus (title buttons and the like), so a
    // click on it leaves the focus where it was; hint is its tool tip.
    static TzcFancyButton* MakeFocuslessButton(QWidget* parent, const char* name, const QString& hint,
                                               const QRect& place, SkinArt::Glyph glyph);

    TzcFancyForm* FormShape() const { return m_shape; }
    TzTitleBar* TitleBar() const { return m_titleBar; }

    // Cuts the window from the current picture now (done on every show).
    void Reshape();

    // Whether the caption label follows the activation (on by default). A
    // form that colours its caption itself turns it off.
    void SetColourCaption(bool on) { m_colourCaption = on; }
    bool ColourCaption() const { return m_colourCaption; }

    // Sets the caption label's text; the window title follows it.
    void SetCaption(const QString& text);
    // Whether the window title is the caption label's text (on by default;
    // taken again on every show). A window whose title is set from outside
    // (the launcher's application title, a panel's unit ID and serial
    // number) turns it off.
    void SetTitleFollowsCaption(bool on);
    bool TitleFollowsCaption() const { return m_titleFollowsCaption; }

    // How the window is placed when it is shown. By default a dialog opens
    // over its owner, another window with an owner beside it, and a window
    // of its own stays where it was put.
    void SetPlacement(WindowPlacement::Mode mode) { m_placement = mode; }
    WindowPlacement::Mode Placement() const { return m_placement; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCaptionColour();
    void UpdateTitle();

    QWidget* m_form;
    QLabel* m_formImage;
    QLabel* m_captionLabel;
    TColorRef m_key;
    TzcFancyForm* m_shape;
    TzTitleBar* m_titleBar;
    bool m_colourCaption = true;
    bool m_titleFollowsCaption = true;
    WindowPlacement::Mode m_placement = WindowPlacement::Mode::Free;
    bool m_shown = false;
};

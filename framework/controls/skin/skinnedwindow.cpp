/*
 * Turns a plain form into a frameless, shaped window. The SkinnedWindow object, a child of the
 * form, adds a shape cutter and a title bar, turns off the frame, makes the form's key router
 * swallow unhandled keys and fixes a placement mode. Its event filter then cuts the outline from
 * the background label's pixmap, sets the caption colour and title, and places the form when it is
 * shown. Static makers build the background label, the caption label and the dressed buttons such
 * forms use.
 */
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/skinbutton.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcfancyform.h"
#include "framework/controls/skin/ztitlebar.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

SkinnedWindow::SkinnedWindow(QWidget* form, QLabel* formImage, QLabel* captionLabel, TColorRef keyColour)
    : QObject(form)
    , m_form(form)
    , m_formImage(formImage)
    , m_captionLabel(captionLabel)
    , m_key(keyColour)
    , m_shape(new TzcFancyForm(form))
    , m_titleBar(new TzTitleBar(form))
{
    setObjectName(QStringLiteral("SkinnedWindow"));
    m_shape->setObjectName(QStringLiteral("FormShape"));
    m_titleBar->setObjectName(QStringLiteral("zTitleBar1"));
    m_form->setWindowFlag(Qt::FramelessWindowHint, true);
    DialogKeyRouter::For(m_form)->SetSwallowUnhandled(true);
    m_form->installEventFilter(this);
    UpdateCaptionColour();
    UpdateTitle();
    // Dialogs centre over their owner, other parented windows open beside it and parentless ones
    // stay free; the mode is fixed here, so reparenting later does not change it.
    if (m_form->windowType() == Qt::Dialog)
        m_placement = WindowPlacement::Mode::OverOwner;
    else if (m_form->parentWidget())
        m_placement = WindowPlacement::Mode::BesideOwner;
    else
        m_placement = WindowPlacement::Mode::Free;
}

QLabel* SkinnedWindow::MakeFormImage(QWidget* form, const QImage& picture)
{
    auto* label = NewPlainLabel(form);
    label->setObjectName(QStringLiteral("FormImage"));
    // Windows of a kind show the same picture: they share one pixmap.
    label->setPixmap(SkinArt::SharedPixmap(picture));
    // The label covers exactly the picture from the form's origin, and lower() puts it beneath
    // every sibling so the controls stay visible.
    label->setGeometry(0, 0, picture.width(), picture.height());
    label->lower();
    return label;
}

QLabel* SkinnedWindow::MakeCaptionLabel(QWidget* form, const QString& text)
{
    auto* label = NewPlainLabel(text, form);
    label->setObjectName(QStringLiteral("CaptionLabel"));
    label->setFont(SkinArt::Font(12, true));
    label->move(18, 7);
    label->adjustSize();
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

TzcFancyButton* SkinnedWindow::MakeDialogButton(QWidget* parent, const char* name, const QString& text,
                                                const QRect& place, SkinArt::Glyph glyph, int modalResult)
{
    auto* b = new TzcFancyButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setToolTip(text);
    b->setAccessibleName(text);
    SkinArt::Dress(b, glyph);
    b->SetModalResult(modalResult);
    return b;
}

TzcFancyButton* SkinnedWindow::MakeFocuslessButton(QWidget* parent, const char* name, const QString& hint,
                                                   const QRect& place, SkinArt::Glyph glyph)
{
    auto* b = new TzcFancyButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setToolTip(hint);
    // Clicking one of these buttons leaves keyboard focus on the control that had it.
    b->setFocusPolicy(Qt::NoFocus);
    SkinArt::Dress(b, glyph);
    return b;
}

void SkinnedWindow::Reshape()
{
    QImage picture;
    // With no background label or an empty pixmap, a null picture is passed to SetShape.
    if (m_formImage && !m_formImage->pixmap().isNull())
        picture = m_formImage->pixmap().toImage();
    m_shape->SetShape(picture, m_key);
}

void SkinnedWindow::SetCaption(const QString& text)
{
    if (m_captionLabel)
        m_captionLabel->setText(text);
    UpdateTitle();
}

void SkinnedWindow::SetTitleFollowsCaption(bool on)
{
    m_titleFollowsCaption = on;
    UpdateTitle();
}

void SkinnedWindow::UpdateTitle()
{
    // The title is left unchanged when the caption is empty or following is off; turning following
    // off does not restore an earlier title.
    if (m_titleFollowsCaption && m_captionLabel && !m_captionLabel->text().isEmpty())
        m_form->setWindowTitle(m_captionLabel->text());
}

void SkinnedWindow::UpdateCaptionColour()
{
    if (!m_captionLabel || !m_colourCaption)
        return;
    // White when the form is active, black otherwise; with m_colourCaption off, the colour is left
    // alone.
    SkinArt::SetTextColor(m_captionLabel, m_form->isActiveWindow() ? Qt::white : Qt::black);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Show:
            Reshape();
            UpdateCaptionColour();
            UpdateTitle();
            // Placed after the outline is cut (the outline is what counts)
            // and before the window system shows it. A show by the window
            // system itself (a restore) leaves the window where it is.
            if (!event->spontaneous()) {
                // m_shown is set only after a placement, so firstShow stays true until the first
                // show that is not spontaneous.
                WindowPlacement::PlaceForShow(m_form, m_placement, !m_shown);
                m_shown = true;
            }
            break;
        case QEvent::ActivationChange:
            UpdateCaptionColour();
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event, so the form still handles Show and ActivationChange
    // itself.
    return false;
}

#include "framework/controls/skin/skinnedwindow.h"

#include "framework/controls/skin/skinbutton.h"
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
}

QLabel* SkinnedWindow::MakeFormImage(QWidget* form, const QImage& picture)
{
    auto* label = new QLabel(form);
    label->setObjectName(QStringLiteral("FormImage"));
    label->setPixmap(QPixmap::fromImage(picture));
    label->setGeometry(0, 0, picture.width(), picture.height());
    label->lower();
    return label;
}

void SkinnedWindow::Reshape()
{
    QImage picture;
    if (m_formImage && !m_formImage->pixmap().isNull())
        picture = m_formImage->pixmap().toImage();
    m_shape->SetShape(picture, m_key);
}

void SkinnedWindow::UpdateCaptionColour()
{
    if (!m_captionLabel || !m_colourCaption)
        return;
    QPalette pal = m_captionLabel->palette();
    pal.setColor(QPalette::WindowText, m_form->isActiveWindow() ? Qt::white : Qt::black);
    m_captionLabel->setPalette(pal);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Show:
            Reshape();
            UpdateCaptionColour();
            break;
        case QEvent::ActivationChange:
            UpdateCaptionColour();
            break;
        default:
            break;
        }
    }
    return false;
}

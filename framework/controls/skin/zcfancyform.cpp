#include "framework/controls/skin/zcfancyform.h"

#include "framework/controls/skin/ownerform.h"

#include <QWidget>

TzcFancyForm::TzcFancyForm(QObject* owner)
    : QObject(owner)
{
}

void TzcFancyForm::Loaded()
{
    m_loaded = true;
    ApplyRegion();
}

void TzcFancyForm::SetShape(const QImage& bitmap, TColorRef keyColour)
{
    m_region.CreateFromBitmap(bitmap, keyColour);
    ApplyRegion();
}

void TzcFancyForm::SetRegion(const TzcRgn* region)
{
    m_region.Assign(region);
    ApplyRegion();
}

void TzcFancyForm::ApplyRegion()
{
    if (!m_loaded)
        return;
    QWidget* form = GetOwnerForm(this);

    QRegion region;
    if (m_region.HasRegion())
        region = m_region.CreateRegion();
    if (region.isEmpty())
        region = QRegion(0, 0, form->width(), form->height());

    // No frame and no caption: the picture is the whole window.
    if (!(form->windowFlags() & Qt::FramelessWindowHint)) {
        const bool visible = form->isVisible();
        form->setWindowFlag(Qt::FramelessWindowHint, true);
        if (visible)
            form->show();
    }
    // The size is the bounding box's; its own left and top are not used, so
    // a region that starts at (5, 5) leaves the window 5 pixels short of it.
    const QRect box = region.boundingRect();
    form->resize(box.width(), box.height());
    form->setMask(region);
}

#pragma once
// Gives its owner form the outline held in Region: the form loses its frame
// and caption, takes the size of the region's bounding box and is masked to
// the region. Skinned forms call SetShape with their background picture and
// the key colour every time they are shown.
#include "framework/controls/skin/zcrgn.h"

#include <QObject>

class QWidget;

class TzcFancyForm : public QObject {
    Q_OBJECT
public:
    // owner: the form itself or any object below it.
    explicit TzcFancyForm(QObject* owner);

    // Applies the region held now. Our forms are built in code, so the
    // component counts as loaded from construction; Loaded() is kept for a
    // form that sets Region before it is finished and wants it applied then.
    void Loaded();

    // Region := the pixels of bitmap that differ from keyColour, then applied.
    void SetShape(const QImage& bitmap, TColorRef keyColour = kKeyFuchsia);

    const TzcRgn& Region() const { return m_region; }
    TzcRgn& Region() { return m_region; }
    // Copies the given region (nullptr empties it), then applies it.
    void SetRegion(const TzcRgn* region);

    // Throws EComponentError("NoForm") when no owner is a form.
    virtual void ApplyRegion();

private:
    TzcRgn m_region;
    bool m_loaded = true;
};

#pragma once
// Whether a shown spin box's arrows can be seen: each of its buttons that can step
// holds, inside the frame, pixels that differ clearly in brightness from the button's face.
#include <QAbstractSpinBox>
#include <QHash>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace vok_test {

class SpinBoxLook : public QAbstractSpinBox {
public:
    // The box's own style option, through a pointer to the protected member
    // (no cast of the box to a class it is not).
    static QStyleOptionSpinBox Option(const QAbstractSpinBox* box)
    {
        QStyleOptionSpinBox opt;
        void (QAbstractSpinBox::*init)(QStyleOptionSpinBox*) const = &SpinBoxLook::initStyleOption;
        (box->*init)(&opt);
        return opt;
    }
};

// The number of pixels of the button that stand out from its face (its most
// common colour) by at least minContrast in grey level.
inline int ArrowPixels(QAbstractSpinBox* box, QStyle::SubControl button, int minContrast = 96)
{
    const QStyleOptionSpinBox opt = SpinBoxLook::Option(box);
    // Inside the box's frame, which the button's rectangle may take in.
    const QRect r = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, button, box).adjusted(2, 2, -2, -2);
    const QImage img = box->grab().toImage().copy(r);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    int standing = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAbs(qGray(img.pixel(x, y)) - qGray(face)) >= minContrast)
                ++standing;
    return standing;
}

// Every arrow that can step (one at the end of the range is greyed on purpose).
inline bool ArrowsStandOut(QAbstractSpinBox* box)
{
    const auto steps = SpinBoxLook::Option(box).stepEnabled;
    return (!(steps & QAbstractSpinBox::StepUpEnabled) || ArrowPixels(box, QStyle::SC_SpinBoxUp) >= 4)
           && (!(steps & QAbstractSpinBox::StepDownEnabled) || ArrowPixels(box, QStyle::SC_SpinBoxDown) >= 4);
}

} // namespace vok_test

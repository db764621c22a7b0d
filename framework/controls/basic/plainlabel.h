#pragma once
// Labels that show text from outside the program (a unit's reply, a file, the
// network, the device list) must show it as it is: a QLabel left to decide
// for itself lays out anything that looks like markup ("<I>", nested
// tables, images). Every panel makes its labels through these.
#include <QLabel>

#include <utility>

// Turns rich-text interpretation off; returns the label.
inline QLabel* MakePlainLabel(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A new QLabel (same arguments as its constructors) that shows plain text.
template <typename... Args>
QLabel* NewPlainLabel(Args&&... args)
{
    return MakePlainLabel(new QLabel(std::forward<Args>(args)...));
}

// The HLD window's controls as its pages build them: a silver button, a
// label (bold for headings) and a group box, each named and placed.
#pragma once

#include "framework/controls/xibutton/xibutton.h"
#include "framework/controls/basic/plainlabel.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRect>
#include <QString>

namespace hld_ui {

inline TXiButton* makeXiButton(QWidget* parent, const char* name, const QString& caption, const QRect& place)
{
    auto* b = new TXiButton(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->setGeometry(place);
    b->SetColorScheme(TXiButton::csNeoSilver);
    return b;
}

inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, bool bold = false)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

inline QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, const QRect& place)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(place);
    return g;
}

} // namespace hld_ui

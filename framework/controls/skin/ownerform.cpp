/*
 * Climbs a component's QObject parents to the nearest top-level widget; GetOwnerForm throws
 * instead of returning null.
 */
#include "framework/controls/skin/ownerform.h"

#include <QWidget>

QWidget* FindOwnerForm(const QObject* component)
{
    if (!component)
        return nullptr;
    // The walk starts above the component, so a window passed in is never its own form.
    for (QObject* o = component->parent(); o; o = o->parent()) {
        if (o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow())
                return w;
        }
    }
    return nullptr;
}

QWidget* GetOwnerForm(const QObject* component)
{
    QWidget* form = FindOwnerForm(component);
    if (!form)
        throw EComponentError("NoForm");
    return form;
}

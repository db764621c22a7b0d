#pragma once
// Finding the form (top-level window) a component belongs to.
#include <stdexcept>

class QObject;
class QWidget;

// The class library's component error: thrown when a component that needs a
// form sits on none.
class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks the owner chain starting with the component's owner (its QObject
// parent) and returns the first owner that is a form, that is a widget that is
// a window of its own. nullptr when there is none.
QWidget* FindOwnerForm(const QObject* component);

// As FindOwnerForm, but throws EComponentError("NoForm") when no owner is a form.
QWidget* GetOwnerForm(const QObject* component);

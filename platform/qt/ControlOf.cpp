/*
 * Keeps a widget's control in a dynamic property; the search climbs the parents to the nearest
 * mark.
 */
#include "ControlOf.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kControlProperty = "fivekeysControl";
}

void MarkControl(QWidget* widget, TControl* control) {
  // An invalid QVariant removes the property, so ControlOf climbs past.
  widget->setProperty(kControlProperty, control ? QVariant::fromValue(static_cast<void*>(control)) : QVariant());
}

TControl* ControlOf(QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    QVariant v = widget->property(kControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
  }
  return nullptr;
}

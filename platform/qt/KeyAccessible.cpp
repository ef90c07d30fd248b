#include "KeyAccessible.h"

#include <QAccessibleWidget>
#include <QPushButton>

#include "CodePage.h"
#include "ControlOf.h"
#include "Controls.h"

namespace {

class TKeyAccessible : public QAccessibleWidget {
 public:
  explicit TKeyAccessible(QPushButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  // The caption comes from the control, not from the button: how a caption is drawn is no concern of
  // what is said.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty()) return QAccessibleWidget::text(t);
    TControl* control = ControlOf(widget());
    return control ? FromAnsi(control->Caption()) : static_cast<QPushButton*>(widget())->text();
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Whether it may hold the focus at all, not whether it can right now: readers cache this state and
    // hear of no change to it when a layout is shown again.
    TControl* control = ControlOf(widget());
    if (control && control->Focusable()) s.focusable = true;
    return s;
  }
};

}  // namespace

QAccessibleInterface* KeyAccessibleFactory(const QString&, QObject* object) {
  auto* button = qobject_cast<QPushButton*>(object);
  if (!button || !ControlOf(button)) return nullptr;
  return new TKeyAccessible(button);
}

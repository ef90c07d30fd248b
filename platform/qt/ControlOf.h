// Which control a Qt widget shows. A peer marks its widget with its control when it makes it and clears
// the mark when it goes; the input filter and the accessibility glue read the mark to find the control
// behind a widget Qt hands them.
#pragma once

class QWidget;
class TControl;

void MarkControl(QWidget* widget, TControl* control);  // nullptr clears the mark
TControl* ControlOf(QWidget* widget);                   // the control a widget (or one of its parents) shows

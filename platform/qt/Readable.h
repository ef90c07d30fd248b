// Text colours that read: every text the window shows stands out by 4.5:1 from its ground (WCAG 2.2,
// 1.4.3). The desktop's colours are kept where they do; where they fall short, the text's own hue is made
// lighter or darker as little as will do, or a selection's ground, when changing that is the smaller step.
#pragma once

#include <QPalette>

class QWidget;

constexpr double kTextContrast = 4.5;

// The palette with each text colour of the active and inactive groups readable on its ground (button
// text on the button, window text on the window, text on the base, selected text on the highlight). The
// disabled group is left as the desktop draws a disabled control.
QPalette ReadablePalette(QPalette palette);

// Gives `window` the readable form of its palette, and every widget inside it that has colours of its
// own the readable form of those.
void MakeReadable(QWidget* window);

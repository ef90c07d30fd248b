/*
 * Measures four pairs of text and ground colours against kTextContrast and recolours one side of
 * each pair that falls short, first for a window's palette, then for the widgets inside it that
 * set their own.
 */
#include "Readable.h"

#include <QWidget>

#include <cstdlib>

#include "FocusMark.h"

namespace {

struct TTextOnGround {
  QPalette::ColorRole text, ground;
  bool groundMayChange;  // a selection's ground is ours to darken; the window's and a control's are not
};
const TTextOnGround kPairs[] = {
    {QPalette::ButtonText, QPalette::Button, false},
    {QPalette::WindowText, QPalette::Window, false},
    {QPalette::Text, QPalette::Base, false},
    {QPalette::HighlightedText, QPalette::Highlight, true},
};

// An invalid colour means there is no such change to make: 256 is more than two lightnesses (0 to
// 255) can differ, so it loses to any valid one.
int LightnessStep(QColor from, QColor to) { return to.isValid() ? std::abs(to.lightness() - from.lightness()) : 256; }

}  // namespace

QPalette ReadablePalette(QPalette palette) {
  for (auto group : {QPalette::Active, QPalette::Inactive})
    for (const TTextOnGround& pair : kPairs) {
      QColor text = palette.color(group, pair.text), ground = palette.color(group, pair.ground);
      if (ContrastRatio(text, ground) >= kTextContrast) continue;
      QColor newText = WithContrast(text, {ground}, kTextContrast);
      QColor newGround = pair.groundMayChange ? WithContrast(ground, {text}, kTextContrast) : QColor();
      // A ground going from 120 to 100 costs 20 and beats an invalid text's 256. A tie changes the
      // text, and with both invalid 256 < 256 fails too, which leads on to black or white.
      if (LightnessStep(ground, newGround) < LightnessStep(text, newText))
        palette.setColor(group, pair.ground, newGround);
      else if (newText.isValid())
        palette.setColor(group, pair.text, newText);
      else  // no lightness of the text's hue reads on this ground: black or white does
        palette.setColor(group, pair.text,
                         ContrastRatio(Qt::black, ground) >= ContrastRatio(Qt::white, ground) ? Qt::black : Qt::white);
    }
  return palette;
}

void MakeReadable(QWidget* window) {
  window->setPalette(ReadablePalette(window->palette()));
  // Runs after the window's palette is set, since a child takes the roles it does not set from its
  // parent. Children without the attribute are skipped so that they go on inheriting.
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->testAttribute(Qt::WA_SetPalette)) child->setPalette(ReadablePalette(child->palette()));
}

/*
 * Picks the thickness and colour of a focus band and paints it. MarkWidth thickens the band until
 * its area matches an outline round the outer box. MarkColour tries the palette's highlight, then
 * WithContrast's shades of it, then black or white, each judged by its weakest contrast against
 * the given colours. DrawMark paints with whatever width and colour it is handed.
 */
#include "FocusMark.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Forms.h"

namespace {

double Linear(double channel) {
  // Undoes the sRGB curve: channels from 0 to 1 become linear light, the only scale on which the
  // weighted sum in RelativeLuminance holds.
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double BandArea(QSize box, int width) {
  int w = std::max(0, box.width() - 2 * width);
  int h = std::max(0, box.height() - 2 * width);
  return double(box.width()) * box.height() - double(w) * h;
}

double WeakestContrast(QColor c, std::initializer_list<QColor> against) {
  // 21 is the highest ratio there is, so with no colours to compare against every candidate
  // passes.
  double weakest = 21;
  for (QColor a : against) weakest = std::min(weakest, ContrastRatio(c, a));
  return weakest;
}

double RelativeLuminance(QColor c) {
  QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// One pixel at 96 dpi in device pixels, at the window's resolution.
double CssPixel() { return Screen->PixelsPerInch() / 96.0; }

// The area of an outline `kOutlinePixels` CSS pixels thick around `outer`.
double OutlineArea(QSize outer) {
  double t = kOutlinePixels * CssPixel();
  double w = std::max(0.0, outer.width() - 2 * t), h = std::max(0.0, outer.height() - 2 * t);
  return double(outer.width()) * outer.height() - w * h;
}

}  // namespace

double ContrastRatio(QColor a, QColor b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int MarkWidth(QSize outer, QSize inner) {
  // For an inner box of 36x16 in an outer one of 40x20 at 96 dpi, the outline is 800 - 576 = 224;
  // a band of 2 covers 192, so the answer is 3.
  double wanted = OutlineArea(outer);
  // Half the short side, rounded up, already fills the box; without this limit the loop might
  // never end.
  int most = (std::min(inner.width(), inner.height()) + 1) / 2;
  int width = 1;
  while (width < most && BandArea(inner, width) < wanted) ++width;
  // An empty inner box still gives 1; DrawMark then draws nothing.
  return std::min(width, std::max(1, most));
}

// Outwards from the colour's own lightness, the darker side first at each distance: the first that reads
// is the nearest, and of two as near the darker. Most colours need a few steps, not all 256.
QColor WithContrast(QColor colour, std::initializer_list<QColor> against, double ratio) {
  const int own = colour.lightness(), hue = colour.hslHue(), saturation = colour.hslSaturation();
  for (int distance = 0; distance <= 255; ++distance)
    for (int side = 0; side < (distance == 0 ? 1 : 2); ++side) {
      int lightness = side == 0 ? own - distance : own + distance;
      if (lightness < 0 || lightness > 255) continue;
      QColor c = QColor::fromHsl(hue, saturation, lightness);
      if (WeakestContrast(c, against) >= ratio) return c.toRgb();
    }
  return QColor();
}

QColor MarkColour(const QPalette& palette, std::initializer_list<QColor> against) {
  QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  if (WeakestContrast(highlight, against) >= kMarkContrast) return highlight;
  if (QColor nearest = WithContrast(highlight, against, kMarkContrast); nearest.isValid()) return nearest;
  QColor black(0, 0, 0), white(255, 255, 255);
  return WeakestContrast(black, against) >= WeakestContrast(white, against) ? black : white;
}

void DrawMark(QPainter& p, QRect box, int width, QColor colour) {
  width = std::min({width, (box.width() + 1) / 2, (box.height() + 1) / 2});
  if (width <= 0) return;
  p.save();
  p.setClipping(false);
  p.fillRect(QRect(box.left(), box.top(), box.width(), width), colour);
  // QRect's bottom() and right() are the last pixel inside, hence the + 1.
  p.fillRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width), colour);
  p.fillRect(QRect(box.left(), box.top(), width, box.height()), colour);
  p.fillRect(QRect(box.right() - width + 1, box.top(), width, box.height()), colour);
  p.restore();
}

#include "Zoom.h"

#include <algorithm>
#include <cmath>

#include "MyDescription.h"

double FitZoom(int roomWidth, int roomHeight, int pixelsPerInch) {
  const WindowDescription& w = MyDescription;
  // A resolution p lays a side out as TForm::Scale does, rounded: the largest whole p that keeps both
  // within the room. The unrounded bound is at most one short of it.
  auto fits = [&](double p) {
    return std::lround(w.clientWidth * p / w.pixelsPerInch) <= roomWidth &&
           std::lround(w.clientHeight * p / w.pixelsPerInch) <= roomHeight;
  };
  double ppi = std::floor(std::min(static_cast<double>(roomWidth) * w.pixelsPerInch / w.clientWidth,
                                   static_cast<double>(roomHeight) * w.pixelsPerInch / w.clientHeight));
  while (fits(ppi + 1)) ++ppi;
  double zoom = ppi / pixelsPerInch;
  return std::clamp(zoom, 1.0, kMaxZoom);
}

double LetterZoom(double zoom) { return 1 + 3 * (zoom - 1); }

// The mark that shows where the focus is. With five keys the focus is the user's only cursor, so the
// mark is a solid band inside the focused place, as large as a 2-pixel outline of it at 96 dpi (scaled
// with the window) and at least 3:1 in contrast against what it covers and the text beside it.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>

#include <initializer_list>

class QPainter;

constexpr double kMarkContrast = 3.0;   // between the mark and what it covers or touches
constexpr double kOutlinePixels = 2.0;  // the outline the mark must match in area, at 96 dpi

// The contrast of two colours as WCAG 2.2 weighs it, from 1 (the same) to 21 (black and white).
double ContrastRatio(QColor a, QColor b);

// `colour`'s own hue and saturation at the lightness nearest its own that stands out by `ratio` from
// every colour given; invalid when no lightness does.
QColor WithContrast(QColor colour, std::initializer_list<QColor> against, double ratio);

// The thickness of a band along the inside of `inner` whose area is at least the outline's of `outer`.
int MarkWidth(QSize outer, QSize inner);

// The desktop's highlight where it stands out by 3:1 from every colour given; else the highlight made
// as little lighter or darker as will do; else black or white, whichever stands out more.
QColor MarkColour(const QPalette& palette, std::initializer_list<QColor> against);

// Fills a band `width` pixels thick along the inside of `box`.
void DrawMark(QPainter& p, QRect box, int width, QColor colour);

// How large the window is drawn. A zoom lays the whole window out as on a screen of that many times the
// dots per inch (TScreen::SetZoom), so keys, frames, fonts and the focus mark grow together; `fit` is the
// largest zoom at which the window fits the screen's free area. The text's and the word list's letters,
// which are read from afar, grow faster than the window around them.
#pragma once

constexpr double kMaxZoom = 4;

// The largest zoom, from 1 to kMaxZoom, at which the window's design size fits `roomWidth` x
// `roomHeight` pixels at `pixelsPerInch` (the screen's free area at the start, or the size a resizable
// window was given); 1 when even that does not fit. The zoomed resolution it gives
// is a whole number of dots per inch, so the sizes it promises are the sizes laid out.
double FitZoom(int roomWidth, int roomHeight, int pixelsPerInch);

// How many times today's height the text's and the word list's letters are at `zoom`: 1 at 1, then three
// times as fast as the window (at 1.9, a window as wide as a 1280-pixel screen, they are 3.6 times as tall).
double LetterZoom(double zoom);

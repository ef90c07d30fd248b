// The three ways CostReport is written out: a text for people, JSON for scripts, an SVG heat map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "CostOutput.h"

namespace {
// The buffer holds 63 characters and the terminator, and snprintf cuts off a longer number instead
// of overrunning it. The digits are padded, so Fixed(2.5, 3) gives "2.500". The decimal sign
// follows the C locale, and the JSON and SVG writers rely on it being a point.
std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Counts the bytes that don't have the form 10xxxxxx, which in UTF-8 marks a continuation byte.
// The two bytes C3 A9 ("é") therefore count as one character.
std::size_t Characters(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Going byte by byte is enough for UTF-8, since no byte of a multi-byte character equals one of
// these ASCII signs. The apostrophe stays as it is, so the result fits element text and attributes
// in double quotes, not in single ones.
std::string XmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The arrows of a move as the cursor takes them, key centre to key centre; a step that wraps round the
// grid leaves through one edge and comes back through the opposite one.
std::string MovePath(const LayoutGraph& g, int from, int to, double width) {
  // The last key reaches the grid's right edge and stands in its bottom row.
  const KeyInfo &first = g.keys[0], &last = g.keys.back();
  const int left = first.left, top = first.top;
  const int right = last.left + last.width, bottom = last.top + last.height;
  std::ostringstream d;
  // The point lies 8 units above the key's middle, because HeatMapSvg puts the caption's baseline
  // at the middle and the percentage 14 below it.
  auto centre = [&](int cell, int& x, int& y) {
    const KeyInfo& k = g.keys[cell];
    x = k.left + k.width / 2;
    y = k.top + k.height / 2 - 8;
  };
  int x, y;
  centre(from, x, y);
  d << "M" << x << "," << y;
  // Follows the same firstArrow and step tables as WalkPresses, so the drawn route is the one
  // whose arrows were counted. The loop ends only on reaching `to`, which must therefore be
  // reachable from `from`.
  for (int cell = from; cell != to;) {
    const int arrow = g.firstArrow[cell * g.Cells() + to];
    const int next = g.step[cell][arrow];
    int nx, ny;
    centre(next, nx, ny);
    // A wrapping step is drawn in two pieces: to the edge, then, after an M that lifts the pen,
    // from the opposite edge to the next key. With edges 0 and 300, going Left from (20,40) to
    // (280,40) gives "L0,40 M300,40 L280,40"; without the break a line would cross the whole grid.
    if (g.wraps[cell][arrow]) {
      const Arrow a = static_cast<Arrow>(arrow);
      const bool sideways = a == Arrow::Left || a == Arrow::Right;
      const int out = a == Arrow::Left ? left : a == Arrow::Right ? right : a == Arrow::Up ? top : bottom;
      const int in = a == Arrow::Left ? right : a == Arrow::Right ? left : a == Arrow::Up ? bottom : top;
      if (sideways)
        d << " L" << out << "," << y << " M" << in << "," << ny;
      else
        d << " L" << x << "," << out << " M" << nx << "," << in;
    }
    d << " L" << nx << "," << ny;
    x = nx;
    y = ny;
    cell = next;
  }
  // A marker-end sits only on the last point of the whole path, so a move with wraps or several
  // steps still gets one arrowhead. The id "head" is defined by HeatMapSvg, and the path shows no
  // arrowhead outside that picture.
  return "<path d=\"" + d.str() + "\" fill=\"none\" stroke=\"#1f4e9c\" stroke-opacity=\"0.55\" stroke-linejoin=\"round\" "
         "stroke-width=\"" + Fixed(width, 1) + "\" marker-end=\"url(#head)\"/>\n";
}

// Presses inside the word list are not in this sum, as MakeReport counts them in listPresses. Zero
// means the layout was never used, and both the text and the picture then leave it out.
long long LayoutTotal(const CostReport& r, int l) {
  long long sum = 0;
  for (long long n : r.keyPresses[l]) sum += n;
  return sum;
}
}  // namespace

void PrintText(std::ostream& out, const CostReport& r, const KeyboardGraph& keyboard) {
  out << "Layouts: " << r.layoutPath << "\nText: " << r.textPath << "\n";
  out << "Characters typed: " << r.characters << "   words: " << r.words;
  if (r.skipped) out << "   skipped (no key types them): " << r.skipped;
  const std::string unit = r.price.Unit();
  if (r.price.Scans())
    out << "\n\nScan steps per character (each next and each select, with "
        << (r.price.way == PressPrice::Way::ScanOne ? "one switch: the clock makes the nexts" : "two switches") << ")\n";
  else
    out << "\n\nPresses per character (KSPC)\n";
  out << "  letter by letter:   " << Fixed(r.LettersKspc(), 3) << "   (" << r.lettersPresses << " " << unit << ")\n";
  out << "  with the word list: " << Fixed(r.Kspc(), 3) << "   (" << r.presses << " " << unit << ")\n";
  if (r.price.way == PressPrice::Way::ScanOne)
    out << "  the switch's presses (the selects): " << Fixed(r.characters ? double(r.selects) / r.characters : 0, 3)
        << " per character\n";
  out << "  words taken from the list: " << Fixed(r.words ? 100.0 * r.wordsFromList / r.words : 0, 1) << " %\n";
  for (int l = 0; l < static_cast<int>(keyboard.layouts.size()); ++l) {
    if (LayoutTotal(r, l) == 0) continue;
    const LayoutGraph& layout = keyboard.layouts[l];
    out << "\n" << (r.price.Scans() ? "Scan steps per key, layout " : "Presses per key, layout ") << l << " \""
        << layout.name
        << (r.price.Scans() ? "\" (nexts and selects while the key or its row is marked)\n"
                            : "\" (arrows pressed on the key and Enter)\n");
    // Sorts cell numbers rather than counts, so that each entry still leads to its key and its
    // count. Keys with equal counts stay in cell order, which keeps the output the same from run
    // to run.
    std::vector<int> order(layout.Cells());
    for (int i = 0; i < layout.Cells(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return r.keyPresses[l][a] > r.keyPresses[l][b]; });
    for (int cell : order) {
      // The counts fall from here on, so the first zero means that the rest are zero too.
      if (r.keyPresses[l][cell] == 0) break;
      out << "  " << layout.keys[cell].caption << " (" << layout.keys[cell].row << "," << layout.keys[cell].col
          << "): " << r.keyPresses[l][cell] << "\n";
    }
  }
  if (r.listPresses)
    out << (r.price.Scans() ? "  in the word list (next and select): " : "  in the word list (Down and Enter): ")
        << r.listPresses << "\n";
  if (!r.price.Scans()) out << "\nBusiest moves between two keys typed one after the other\n";
  // When scanning, this list is empty, because MakeReport records a move only at an Enter; that is
  // why the heading above is left out as well.
  for (const CostReport::Move& m : r.moves) {
    const LayoutGraph& layout = keyboard.layouts[m.layout];
    out << "  " << layout.keys[m.from].caption << " -> " << layout.keys[m.to].caption << ": " << m.count
        << " times, " << layout.Dist(m.from, m.to) << " arrows each\n";
  }
  out << "\nDearest words (all occurrences, with what follows up to the next word)\n";
  // The count is never zero here: MakeReport creates an entry only together with its first
  // occurrence.
  for (const CostReport::Word& w : r.dearest)
    out << "  " << w.word << ": " << w.presses << " " << unit << ", " << w.count << " times, "
        << Fixed(double(w.presses) / w.count, 1) << " each\n";
}

// Unlike the text, this lists unused keys and layouts too, with 0 presses, so a script finds every
// cell. "scan" is null for a keyboard worked with arrows and an object for one or two switches.
void PrintJson(std::ostream& out, const CostReport& r, const KeyboardGraph& keyboard) {
  out << "{\n  \"layouts\": " << JsonString(r.layoutPath) << ",\n  \"text\": " << JsonString(r.textPath)
      << ",\n  \"characters\": " << r.characters << ",\n  \"skipped\": " << r.skipped << ",\n  \"words\": " << r.words
      << ",\n  \"letters\": {\"presses\": " << r.lettersPresses << ", \"kspc\": " << Fixed(r.LettersKspc(), 4) << "}"
      << ",\n  \"withList\": {\"presses\": " << r.presses << ", \"kspc\": " << Fixed(r.Kspc(), 4)
      << ", \"wordsFromList\": " << r.wordsFromList << ", \"listPresses\": " << r.listPresses << "}"
      << ",\n  \"scan\": "
      << (r.price.way == PressPrice::Way::ScanOne   ? "{\"switches\": 1, \"selects\": " + std::to_string(r.selects) + "}"
          : r.price.way == PressPrice::Way::ScanTwo ? "{\"switches\": 2, \"selects\": " + std::to_string(r.selects) + "}"
                                                    : std::string("null"))
      << ",\n  \"keys\": [";
  // Tells whether a comma is due before the next element. It must be set again before each array;
  // an array without elements then comes out as valid, empty JSON.
  bool first = true;
  for (int l = 0; l < static_cast<int>(keyboard.layouts.size()); ++l)
    for (int cell = 0; cell < keyboard.layouts[l].Cells(); ++cell) {
      const KeyInfo& k = keyboard.layouts[l].keys[cell];
      out << (first ? "\n    " : ",\n    ") << "{\"layout\": " << l << ", \"row\": " << k.row << ", \"col\": " << k.col
          << ", \"caption\": " << JsonString(k.caption) << ", \"presses\": " << r.keyPresses[l][cell] << "}";
      first = false;
    }
  out << "\n  ],\n  \"moves\": [";
  first = true;
  for (const CostReport::Move& m : r.moves) {
    const LayoutGraph& layout = keyboard.layouts[m.layout];
    out << (first ? "\n    " : ",\n    ") << "{\"layout\": " << m.layout << ", \"from\": "
        << JsonString(layout.keys[m.from].caption) << ", \"to\": " << JsonString(layout.keys[m.to].caption)
        << ", \"count\": " << m.count << ", \"arrows\": " << layout.Dist(m.from, m.to) << "}";
    first = false;
  }
  out << "\n  ],\n  \"dearest\": [";
  first = true;
  for (const CostReport::Word& w : r.dearest) {
    out << (first ? "\n    " : ",\n    ") << "{\"word\": " << JsonString(w.word) << ", \"count\": " << w.count
        << ", \"presses\": " << w.presses << "}";
    first = false;
  }
  out << "\n  ]\n}\n";
}

std::string HeatMapSvg(const CostReport& r, const KeyboardGraph& keyboard) {
  // Each layout's panel is 30 higher than the keyboard: 20 for the title, by which the keys are
  // moved down, and 10 left below. With a frame height of 200, the panels start at 0, 230, 460 and
  // so on.
  const int w = keyboard.frameWidth, h = keyboard.frameHeight + 30;
  std::vector<int> shown;
  for (int l = 0; l < static_cast<int>(keyboard.layouts.size()); ++l)
    if (LayoutTotal(r, l) > 0) shown.push_back(l);
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h * shown.size()
      << "\" font-family=\"DejaVu Sans, sans-serif\">\n"
      << "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"4\" markerHeight=\"4\" "
         "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"#1f4e9c\"/></marker></defs>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t s = 0; s < shown.size(); ++s) {
    const int l = shown[s];
    const LayoutGraph& layout = keyboard.layouts[l];
    const long long total = LayoutTotal(r, l);
    // Only layouts with a total above zero get here, so the list of counts is not empty and the
    // maximum is at least 1.
    const long long most = *std::max_element(r.keyPresses[l].begin(), r.keyPresses[l].end());
    // Captions are collected apart and written after the keys and the moves, since SVG paints
    // later elements over earlier ones.
    std::ostringstream labels;
    // The two figures are those of the whole text, so every panel repeats them; only the layout's
    // name differs.
    svg << "<g transform=\"translate(0," << h * s << ")\">\n<text x=\"10\" y=\"20\" font-size=\"14\">"
        << XmlText(layout.name) << ": " << Fixed(r.Kspc(), 2) << " " << r.price.Unit()
        << " per character with the word list, "
        << Fixed(r.LettersKspc(), 2) << " letter by letter</text>\n<g transform=\"translate(0,20)\">\n";
    for (int cell = 0; cell < layout.Cells(); ++cell) {
      const KeyInfo& k = layout.keys[cell];
      double share = most ? std::sqrt(double(r.keyPresses[l][cell]) / most) : 0;  // sqrt: quiet keys stay visible
      // Red stays at 255 while green and blue fall: an unused key is white and the busiest is
      // rgb(255,55,25). A key with a quarter of the busiest one's presses has share 0.5 and gets
      // rgb(255,155,140).
      int g = static_cast<int>(255 - 200 * share), b = static_cast<int>(255 - 230 * share);
      svg << "<rect x=\"" << k.left << "\" y=\"" << k.top << "\" width=\"" << k.width - 2 << "\" height=\""
          << k.height - 2 << "\" rx=\"4\" fill=\"rgb(255," << g << "," << b << ")\" stroke=\"#777\"/>\n";
      // The size depends on characters, not bytes, so a single accented letter is still drawn
      // large. The percentage below is the key's part of this layout's total, whereas the shade
      // compares it with the busiest key.
      labels << "<text x=\"" << k.left + k.width / 2 << "\" y=\"" << k.top + k.height / 2 << "\" font-size=\""
          << (Characters(k.caption) > 1 ? 10 : 16) << "\" text-anchor=\"middle\">" << XmlText(k.caption)
          << "</text>\n<text x=\"" << k.left + k.width / 2 << "\" y=\"" << k.top + k.height / 2 + 14
          << "\" font-size=\"9\" text-anchor=\"middle\" fill=\"#222\">"
          << Fixed(total ? 100.0 * r.keyPresses[l][cell] / total : 0, 1) << "%</text>\n";
    }
    // The moves are sorted busiest first, so the front one has the highest count over all layouts,
    // and widths can be compared between panels. The busiest gets 1 + 5 = 6, one with half its
    // count 3.5. The 1 only avoids reading the front of an empty list.
    const long long busiest = r.moves.empty() ? 1 : r.moves.front().count;
    for (const CostReport::Move& m : r.moves)
      if (m.layout == l) svg << MovePath(layout, m.from, m.to, 1 + 5.0 * m.count / busiest);
    svg << labels.str();  // over the moves, so every caption stays readable
    svg << "</g></g>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

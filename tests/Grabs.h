// Grabs of the drawn window for the tests that measure what the user sees, and a folder to keep them in
// (screenshots/, beside the test), so that a reader can look at what was measured.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>

#include "QtPeers.h"

// Taken before any test moves into its own working folder.
inline const std::filesystem::path kShots = std::filesystem::current_path() / "screenshots";

inline void Keep(const QImage& image, const std::string& name) {
  std::filesystem::create_directories(kShots);
  image.save(QString::fromStdString((kShots / (name + ".png")).string()));
}

template <class W>
W* WidgetOf(TControl* c) {
  return dynamic_cast<W*>(static_cast<TQtPeer&>(c->Peer()).Widget());
}

inline QWidget* WidgetOf(TControl* c) { return static_cast<TQtPeer&>(c->Peer()).Widget(); }

inline QImage Grab(QWidget* w) {
  QApplication::processEvents();
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that differs between two grabs of one widget: what a
// change (a caption drawn or not) covers.
inline QRect Difference(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

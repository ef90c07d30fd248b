// The bare window on its own, for the screen-reader benchmark: the program's controls as plain Qt
// widgets (BareWindow.h) with keys that take the focus, the text and the words read from the working
// folder as the program reads them, and nothing else. It runs until it is closed or stopped.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "BareWindow.h"
#include "LayoutFile.h"

int main(int argc, char** argv) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setStyle("windows");
  int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  TBareWindow bare(ReadLayoutFile("set.inf", 10000, 10000), dpi, true);
  bare.LoadText("text.txt");
  bare.LoadWords("dictionary.txt");
  bare.Window()->show();
  bare.Window()->activateWindow();
  return app.exec();
}

// The screen benchmark's bare window as a child of its own (screen_bench.cpp runs it): a program of its
// own, linking Qt and what the benchmark's probe needs and nothing of the program's, so that a start-up
// shows whatever the program loads before main that a bare Qt window does not.
//
//   screen_bare keys <presses>    the key run on the window
//   screen_bare start 0           the start-up alone
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BareWindow.h"
#include "ChildOutput.h"
#include "KeyScript.h"
#include "LayoutFile.h"
#include "ScreenProbe.h"
#include "Timeline.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TimelineMark("main");
  bool keys = std::strcmp(argv[1], "keys") == 0;
  int presses = std::atoi(argv[2]);
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setStyle("windows");
  TimelineMark("Qt started");
  int dpi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  TBareWindow bare(ReadLayoutFile("set.inf", 10000, 10000), dpi);
  if (keys) {
    bare.LoadText("text.txt");
    bare.LoadWords("dictionary.txt");
  }
  TimelineMark("window built");
  bare.Window()->show();
  bare.Window()->activateWindow();
  QWidget* window = bare.Window();
  if (!keys) {
    ReportStartWhen([window] { return Exposed(window); });
    return app.exec();
  }
  TScreenProbe probe([window] { return Exposed(window) && window->isActiveWindow(); }, Script(presses));
  probe.Start();
  app.exec();
  PrintSamples(probe);
  std::_Exit(probe.Failed() ? 1 : 0);
}

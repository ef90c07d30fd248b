// The bare window on its own, for the screen-reader benchmark: the program's controls as plain Qt
// widgets (BareWindow.h) with keys that take the focus, the text and the words read from the working
// folder as the program reads them, and nothing else. It runs until it is closed or stopped.
// With `--script LAYOUTS WORDS` it prints the benchmark's key script instead, one press a line: its kind,
// then the key's X name.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BareWindow.h"
#include "KeyScript.h"
#include "LayoutFile.h"

namespace {
int PrintScript(const char* layoutsPath, int words) {
  std::vector<KeyStep> steps = ReaderScript(layoutsPath, words);
  if (steps.empty()) {
    std::fprintf(stderr, "reader_bare: %s holds no layout\n", layoutsPath);
    return 1;
  }
  for (const KeyStep& step : steps)
    if (step.press) std::printf("%s %s\n", step.kind, KeyName(step.keysym));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--script") == 0) return PrintScript(argv[2], std::atoi(argv[3]));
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

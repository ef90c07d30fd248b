// Puts the component library on Qt 6 Widgets for the life of this object: it creates the Qt
// application, installs the Qt backend and the input filter, and on destruction deletes the forms
// before Qt goes away. Images the executable embeds under the resource folder :/icon become the icon of
// its windows. With `gamePads`, game pads and joysticks press keys too. This header includes no Qt.
#pragma once

#include <memory>
#include <string>

class TQtPlatform {
 public:
  TQtPlatform(int& argc, char** argv, bool gamePads = false);
  ~TQtPlatform();
  TQtPlatform(const TQtPlatform&) = delete;
  TQtPlatform& operator=(const TQtPlatform&) = delete;

  // SIGTERM, SIGINT and SIGHUP end the event loop as closing the window does, so that what the program
  // does at its end (keeping the text) is done. Without it they end the process at once.
  void EndLoopOnSignals();
  // Puts `utf8` on the clipboard; when the application goes, Qt hands it to the desktop's clipboard
  // manager, so it outlives the program.
  void LeaveOnClipboard(const std::string& utf8);
  static constexpr int kClipboardWait = 1500;  // ms at most for a clipboard manager to copy it
  // The room a window has on the primary screen: its free area (without panels and docks), less what a
  // window manager's title bar and border take, in the pixels windows are laid out in.
  void Room(int& width, int& height) const;
  // Puts `utf8` on the clipboard while the program runs, for the user to paste; returns at once.
  void OfferOnClipboard(const std::string& utf8);
  // Whether Qt shows the window on a Wayland compositor (else on an X server).
  bool OnWayland() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether a display is named for Qt to open its window on; false, with what is missing, where none is
// (Qt itself would abort). Checked before the Qt application exists, without connecting to it: whether
// the display named answers, TQtStartWatch learns from Qt's own start. Both are defined in Display.cpp.
bool CanOpenDisplay(std::string& why);

// Lives while Qt's application starts: Qt's warnings are held until it has started, and Qt's abort for
// a display it cannot open (or any other reason it cannot start) becomes one line on stderr,
// "fivekeys: …", and exit status 1.
class TQtStartWatch {
 public:
  TQtStartWatch();
  ~TQtStartWatch();
  TQtStartWatch(const TQtStartWatch&) = delete;
  TQtStartWatch& operator=(const TQtStartWatch&) = delete;
  void Started();  // Qt is up: the held warnings go out, Qt's own handler is back
};

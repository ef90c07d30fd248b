// Puts the component library on Qt 6 Widgets for the life of this object: it creates the Qt
// application, installs the Qt backend and the input filter, and on destruction deletes the forms
// before Qt goes away. Images the executable embeds under the resource folder :/icon become the icon of
// its windows. This header includes no Qt.
#pragma once

#include <memory>

class TQtPlatform {
 public:
  TQtPlatform(int& argc, char** argv);
  ~TQtPlatform();
  TQtPlatform(const TQtPlatform&) = delete;
  TQtPlatform& operator=(const TQtPlatform&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

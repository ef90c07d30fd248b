// Puts the component library on the Win32 API for the life of this object: a window of the system's
// own controls behind each of the layer's (a push button drawn by the program, a multi-line edit, a
// list box, a frame, a label), the message loop, the door's keys from WM_KEYDOWN / WM_KEYUP, timers,
// and the error box. On destruction it deletes the forms before the windows go. This header includes
// no Windows header.
//
// Keys reach the door, never the controls: the loop takes every key message of the program's window
// before the system's controls see it (no stock button clicks on Space, no edit types a letter), as
// the Qt backend's input filter does. A screen reader reads each key by its window text, which is its
// spoken name where it has one ("Стереть", "Дефис"); the caption is drawn by the program.
#pragma once

#include <string>

class TWin32Platform {
 public:
  TWin32Platform();
  ~TWin32Platform();
  TWin32Platform(const TWin32Platform&) = delete;
  TWin32Platform& operator=(const TWin32Platform&) = delete;
};

// The program's command line as UTF-8 arguments, from the system's UTF-16 one.
std::string Utf8Argument(const wchar_t* argument);

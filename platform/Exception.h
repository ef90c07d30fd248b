// The errors of the component library. Every exception that escapes an event handler is caught by the
// form's guard (TForm::Guard) and shown in the application's standard error box; the program then goes on.
#pragma once

#include <stdexcept>

#include "System.h"

class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
};

// An item index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  explicit EListError(int index);
};

// A focus request the library cannot honour, such as focusing a disabled or hidden control.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

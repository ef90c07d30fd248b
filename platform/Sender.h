// A window to type into, as the window sees it: the desktop's window that was active before this
// program's (the target), its title, and the text typed into it as if its user had typed it there. The
// backends live in rooms of their own (platform/x11/, and the clipboard where a desktop lets no program
// type into another); tests pass one that records. A failed send is a value, never thrown: the window
// keeps the text and says once what happened.
//
//   outcome          | what happened                                   | the text
//   -----------------+-------------------------------------------------+----------------------------------
//   Sent             | every character went out, Return too if asked   | went out whole
//   NoTarget         | no window was active before this one            | not a character went out
//   TargetGone       | the target was closed before or during the send | `typed` characters went out
//   Refused          | the desktop would not activate it or type       | `typed` characters went out
//   OnClipboard      | this desktop lets no program type: put on the   | on the clipboard, to be pasted
//                    | clipboard instead                               |
#pragma once

#include <cstddef>
#include <string>

struct TSendOutcome {
  enum class TKind { Sent, NoTarget, TargetGone, Refused, OnClipboard } kind = TKind::Sent;
  std::size_t typed = 0;  // characters that went out before it stopped
  std::string detail;     // the desktop's own reason for Refused (English); empty otherwise
};

class TSender {
 public:
  virtual ~TSender() = default;

  // Reads what the desktop said since the last call (the active window changed, the target's title
  // changed, the target closed); true when TargetTitle may say something else now. Called from the
  // loop every so often; it never waits.
  virtual bool Follow() = 0;
  // Whether there is a window to send to, and its title (UTF-8; empty: it has none, or there is none).
  virtual bool HasTarget() const = 0;
  virtual std::string TargetTitle() const = 0;
  // Whether text goes on the clipboard instead, this desktop letting no program type into another.
  virtual bool OnlyClipboard() const { return false; }
  // Types `utf8` (LF: Return) into the target, then Return when `pressEnter`, and makes this program's
  // window active again. Waits while it types, at a pace the target keeps up with.
  virtual TSendOutcome Send(const std::string& utf8, bool pressEnter) = 0;
};

// Sending the text into the window the user writes in: what the window says of the target (the line
// under the statistics) and of a send that failed (once, in the message box), and when the editor is
// emptied. The window owns it with the sender (platform/Sender.h) and calls Send from the send key;
// Follow runs from the window's timer. Nothing of the text is lost: the editor is emptied only after
// the whole text went out.
//
//   outcome      | the editor       | the message box
//   -------------+------------------+------------------------------------------------------------
//   Sent         | emptied          | nothing
//   NoTarget     | keeps the text   | start the program from the window to write in, or make it active
//   TargetGone   | keeps the text   | the window closed (and how much of the text reached it)
//   Refused      | keeps the text   | the desktop refused, and the reason
//   OnClipboard  | keeps the text   | the text is on the clipboard: paste it where you write
#pragma once

#include <cstddef>
#include <string>

#include "Sender.h"

// What the line under the statistics says of the target (UTF-8): its title, none, or the clipboard.
std::string TargetLine(const TSender& sender, const std::string& title);
// What the message box says of a send that did not go out whole (UTF-8); empty for Sent. `length` is
// how many characters the text has, `title` the target's as it was before the send.
std::string SendProblem(const TSendOutcome& outcome, const std::string& title, std::size_t length);
// What the history of texts says of a message sent to `title` (UTF-8).
std::string SentTo(const TSender& sender, const std::string& title);
// How many characters (code points) a UTF-8 text has.
std::size_t CharacterCount(const std::string& utf8);

/*
 * Builds the Russian UTF-8 messages about where the text goes and how a send ended, and counts
 * characters in that encoding. The functions keep no state: the caller passes in the sender or the
 * outcome together with the target's title.
 */
#include "Sending.h"

#include <algorithm>

namespace {
std::string Named(const std::string& title) { return title.empty() ? "без заголовка" : "«" + title + "»"; }

// What a user can always do: make the window active by the desktop's means, then come back here.
constexpr const char* kWhatToDo =
    " Текст остался здесь. Запустите программу из окна, в котором хотите писать, или сделайте это окно "
    "активным и вернитесь сюда, затем снова нажмите ОТПРАВИТЬ.";

std::string HowMuch(std::size_t typed, std::size_t length) {
  // For example, typed 12 with length 11 is reported as 11 of 11.
  typed = std::min(typed, length);  // a Return after the text is no character of it
  if (typed == 0) return " До него не дошло ни одного знака.";
  return " До него дошло знаков: " + std::to_string(typed) + " из " + std::to_string(length) + ".";
}
}  // namespace

std::string TargetLine(const TSender& sender, const std::string& title) {
  // Asked before HasTarget, so a sender that has just the clipboard isn't reported as having
  // nowhere to send.
  if (sender.OnlyClipboard()) return "Отправить: в буфер обмена";
  if (!sender.HasTarget()) return "Отправить: некуда";
  return "Отправить в окно " + Named(title);
}

std::string SendProblem(const TSendOutcome& outcome, const std::string& title, std::size_t length) {
  using K = TSendOutcome::TKind;
  switch (outcome.kind) {
    case K::Sent: return {};
    case K::NoTarget: return std::string("Текст некуда отправить: до этой программы не было активно другое окно.") + kWhatToDo;
    case K::TargetGone:
      return "Окно, куда шёл текст, закрыто." + HowMuch(outcome.typed, length) + kWhatToDo;
    case K::Refused:
      return "Окно " + Named(title) + " не приняло текст (" + outcome.detail + ")." + HowMuch(outcome.typed, length) +
             kWhatToDo;
    case K::OnClipboard:
      return "Здесь программа не может печатать в другие окна: текст положен в буфер обмена. Вставьте его в окне, "
             "в котором пишете (Ctrl+V или меню «Вставить»). Текст остался и здесь.";
  }
  // Reached by a kind that no case handles, which then gives no message, as Sent does.
  return {};
}

std::string SentTo(const TSender& sender, const std::string& title) {
  return sender.OnlyClipboard() ? "отправлен в буфер обмена" : "отправлен в окно " + Named(title);
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  // A UTF-8 continuation byte has 10 as its top bits, so every other byte begins a character: "Да"
  // is D0 94 D0 B0, where the two D0 bytes count and the result is 2.
  for (unsigned char byte : utf8) count += (byte & 0xC0) != 0x80;
  return count;
}

/*
 * Translates Qt key numbers into classic key codes. VirtualKey computes letters, digits and
 * function keys from their ranges and looks up the rest in a table built on first use.
 * IsModifierKey works on the Qt number and is independent of that table.
 */
#include "KeyCodes.h"

#include <Qt>
#include <unordered_map>

namespace {
// The classic codes of the keys on a standard keyboard that have one; a shifted symbol is its key's.
const std::unordered_map<int, WORD>& Table() {
  // Several Qt keys may share one code, since Qt numbers a shifted symbol apart from its key:
  // semicolon and colon both give 186. The mapping therefore can't be reversed.
  static const std::unordered_map<int, WORD> table = {
      {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},     {Qt::Key_Pause, 19},
      {Qt::Key_Escape, VK_ESCAPE},    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},
      {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},
      {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},
      {Qt::Key_Down, VK_DOWN},        {Qt::Key_Print, 44},            {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46},           {Qt::Key_Menu, 93},             {Qt::Key_NumLock, 144},
      {Qt::Key_ScrollLock, 145},      {Qt::Key_Semicolon, 186},       {Qt::Key_Colon, 186},
      {Qt::Key_Equal, 187},           {Qt::Key_Plus, 187},            {Qt::Key_Comma, 188},
      {Qt::Key_Less, 188},            {Qt::Key_Minus, 189},           {Qt::Key_Underscore, 189},
      {Qt::Key_Period, 190},          {Qt::Key_Greater, 190},         {Qt::Key_Slash, 191},
      {Qt::Key_Question, 191},        {Qt::Key_QuoteLeft, 192},       {Qt::Key_AsciiTilde, 192},
      {Qt::Key_BracketLeft, 219},     {Qt::Key_BraceLeft, 219},       {Qt::Key_Backslash, 220},
      {Qt::Key_Bar, 220},             {Qt::Key_BracketRight, 221},    {Qt::Key_BraceRight, 221},
      {Qt::Key_Apostrophe, 222},      {Qt::Key_QuoteDbl, 222},
  };
  return table;
}
}  // namespace

WORD VirtualKey(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<WORD>(qtKey);  // Qt's letters and digits are the classic codes
  // Both numberings run without gaps here, so F1 gives 112, F5 116 and F24 135.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<WORD>(112 + (qtKey - Qt::Key_F1));
  auto found = Table().find(qtKey);
  return found != Table().end() ? found->second : static_cast<WORD>(VK_UNKNOWN);
}

// Ask this with the Qt key, before translation: VirtualKey gives VK_UNKNOWN for each of these, the
// same as for other keys it lacks. Num Lock and Scroll Lock don't count as modifiers and have
// codes of their own.
bool IsModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return true;
    default: return false;
  }
}

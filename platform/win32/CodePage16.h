// Code page 1251 bytes <-> the system's UTF-16, by the program's own table (Utf8.h), so that what the
// window shows and what the layer holds are the same characters on every system. Every byte is
// exactly one UTF-16 unit, so byte positions are the controls' positions unchanged.
#pragma once

#include <string>

#include "System.h"

std::wstring Wide1251(const AnsiString& text);
AnsiString Ansi1251(const std::wstring& text);  // '?' for a character the code page lacks

// The editor's face: a CR LF pair is the system editor's line break; a lone CR or LF (erasing half of
// a break leaves one) shows as a mark of its own, one unit as well, so positions still match.
inline constexpr wchar_t kLoneCr = L'\u23CE';  // RETURN SYMBOL
inline constexpr wchar_t kLoneLf = L'\u2193';  // DOWNWARDS ARROW
std::wstring EditorFace(const AnsiString& bytes);

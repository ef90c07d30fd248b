// CP1251 bytes <-> UTF-16 for what Qt shows. Every byte is exactly one UTF-16 unit, so positions only
// move where line breaks are concerned.
#pragma once

#include <QString>

#include "System.h"

QString FromAnsi(const AnsiString& text);  // a CR LF pair or a lone CR or LF becomes '\n'

// The editor's face. A CR LF pair is one paragraph break; a lone CR or LF (erasing half of a break
// leaves one) shows as a mark of its own, so every other byte is exactly one character on screen and
// what the editor shows can be read back byte for byte. The marks are in no code page 1251 byte, and
// DejaVu Sans (fonts-dejavu-core) draws them where the window's face has no glyph.
inline constexpr char16_t kLoneCr = u'\u23CE';  // RETURN SYMBOL
inline constexpr char16_t kLoneLf = u'\u2193';  // DOWNWARDS ARROW
QString ToEditorFace(const AnsiString& bytes);
AnsiString FromEditorFace(const QString& face);  // '\n' and U+2029 (Qt's paragraph break) read as CR LF

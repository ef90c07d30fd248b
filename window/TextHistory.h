// The history of texts: every text the user puts aside for a new one, or sends away, is added to the end
// of one file, each with the date and time and what became of it, so that emptying the editor never
// loses a word. It stands beside the kept text ("text.txt" → "text.history.txt") and is written as that
// file is (its encoding and line ends); with no kept text, in the program's data folder, in UTF-8.
//
//   --- 19.12.2026 19:58:03 · новый текст ---
//   the text, as the editor held it
//   (an empty line)
#pragma once

#include <ctime>
#include <string>

#include "System.h"
#include "TextSaver.h"

// The history beside the kept text `kept` (a link: beside its target); with no kept text (empty), in
// the data folder ($XDG_DATA_HOME/fivekeys/history.txt, the folder made when missing). Empty, with
// `error`, when there is no such place.
std::string HistoryPath(const std::string& kept, std::string& error);

// One entry of the history as the file holds it: the heading with the local time `when` and `what`
// (code page 1251, e.g. "новый текст"), the text, an empty line.
std::string HistoryEntry(const AnsiString& text, const AnsiString& what, std::time_t when, TextFormat format);

// Adds `text` to the history at `path` with `what` and the time now, synced before it returns. False,
// with what went wrong (UTF-8), when it could not be added; the history is then as it was.
bool AppendToHistory(const std::string& path, const AnsiString& text, const AnsiString& what, TextFormat format,
                     std::string& error);

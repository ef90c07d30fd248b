// The program's messages on standard output and standard error in the user's language, by gettext's
// convention: the English text stands in the code, a catalogue per language (po/LANG.po, installed as
// LOCALE/LANG/LC_MESSAGES/fivekeys.mo) gives its translation. Before OpenMessages, or for a text the
// catalogue lacks, the English is the message. The window's own messages are Russian as they always were.
#pragma once

#include <initializer_list>
#include <string>

// Marks a text for the catalogue where it cannot be translated yet (a table's entry); Tr translates it later.
#define N_(text) text

// Takes the user's language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the catalogue
// from `folder`. Only the messages' category is set: numbers and file names read as they always did.
void OpenMessages(const std::string& folder);

// `english` in the user's language.
std::string Tr(const char* english);

// `pattern` with %1, %2, ... replaced by the arguments in turn: a translation may put them in another order.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args);

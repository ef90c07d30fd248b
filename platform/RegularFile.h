// Opening a file the user's folders hold as what it must be: a regular file of a bounded size. The file
// is opened without waiting (a named pipe with no writer would hold open() for ever) and looked at before
// a byte is read, so a pipe, a folder or a device (/dev/zero never ends) is refused at once, as is a
// file over the reader's limit. What is refused is said by its kind; each caller words its own message.
#pragma once

#include <cstdint>
#include <string>

#include "System.h"

enum class TFileRefusal {
  None,        // a regular file within the limit: it is opened
  Missing,     // no such file
  Unreadable,  // there, but it cannot be opened (permissions, …)
  Folder,
  Pipe,        // a named pipe (FIFO)
  Device,      // a character or block device
  Socket,
  TooLarge,    // a regular file over the limit
};

// The data files' limit: far above what the trie's pools can hold (their own limit says what is kept),
// low enough that no start-up reads for minutes.
constexpr std::uint64_t kDataFileLimit = std::uint64_t(1) << 30;  // 1 GB

// The file's descriptor, open for reading, or -1 with why it was refused. The caller closes it.
int OpenRegularFile(const std::string& path, std::uint64_t limit, TFileRefusal& refusal);

// Why `path` would be refused, without reading it: None when it is a regular file within the limit.
TFileRefusal CheckRegularFile(const std::string& path, std::uint64_t limit);

// The whole file into `bytes`; false, with why, when it was refused. A file that grows past the limit
// while it is read is refused too: no more than limit + 1 bytes are ever held.
bool ReadRegularFile(const std::string& path, std::uint64_t limit, std::string& bytes, TFileRefusal& refusal);

// True for what is there but is not a file to read (a folder, a pipe, a device, a socket, a file over
// the limit): a missing or unreadable file is none of these.
bool IsWrongKind(TFileRefusal refusal);

// Why a file was refused, in Russian (UTF-8), to follow "Файл NAME: ": "это не обычный файл, а папка".
std::string RefusalText(TFileRefusal refusal, std::uint64_t limit);
// The same in English, for a line on standard error: "not a regular file but a folder".
std::string RefusalTextEnglish(TFileRefusal refusal, std::uint64_t limit);

// The one message for a data file that was not read because it is of the wrong kind, in code page 1251.
AnsiString RefusedFileMessage(const std::string& path, TFileRefusal refusal, std::uint64_t limit = kDataFileLimit);

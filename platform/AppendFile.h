// Adding a record to the end of a file that only ever grows, such as a history: the record is written
// with one append and synced before the call returns, so a record reported as written is on the disk,
// and what the file held before is never touched. A file that is not there is made, readable by its
// owner only. What is not a regular file (a folder, a FIFO, a device, a socket) is refused without
// waiting, as a symbolic link is written through to its target.
#pragma once

#include <string>

// False, with what went wrong (UTF-8, the C library's words), when the record could not be added whole;
// a record cut short by a full disk is taken back off the file's end.
bool AppendToFile(const std::string& path, const std::string& bytes, std::string& error);

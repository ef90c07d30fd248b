// Writing a file so that it always holds a whole text, an earlier one or the new one, whatever happens
// to the process or the machine meanwhile: a temporary file in the same folder, synced, renamed over the
// file, and the folder synced. A temporary file left by a process that died mid-write is recognised by
// its name and removed at the next start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// False, with what went wrong (UTF-8, the C library's words), when the file could not be written; the
// file is then as it was.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
// The same for a file made of several pieces, written one after another as they stand in memory.
bool WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error);
// Removes the temporary files an earlier write to `path` left behind; how many it removed.
int RemoveLeftoverTemporaries(const std::string& path);

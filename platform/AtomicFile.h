// Writing a file so that it always holds a whole text, an earlier one or the new one, whatever happens
// to the process or the machine meanwhile: a temporary file in the same folder, synced, renamed over the
// file, and the folder synced. A temporary file left by a process that died mid-write is recognised by
// its name and removed at the next start.
//
// What the path names decides how it is written:
//
//   | The path names                          | Written                                              |
//   |-----------------------------------------|------------------------------------------------------|
//   | nothing yet                             | a new file, readable by its owner only               |
//   | a regular file                          | replaced; the new file has its mode and, where the   |
//   |                                         | process may give it, its owner and group             |
//   | a symbolic link (to either of the above)| the link's target, as above; the link stays a link   |
//   | a regular file in a folder that takes   | refused, or when the caller allows it, in place:     |
//   | no new name                             | over the old bytes, cut to length, synced            |
//   | anything else: a folder, a device, a    | refused: such a thing is never renamed over          |
//   | FIFO, a socket                          |                                                      |
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What to do with a regular file whose folder takes no new name. Writing it in place is for a file only
// this program reads while it runs (a text): a file that others map, such as the trie's image, must
// never change under them, nor grow shorter.
enum class TClosedFolder { Refuse, WriteInPlace };

// False, with what went wrong (UTF-8, the C library's words), when the file could not be written; the
// file is then as it was.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         TClosedFolder closed = TClosedFolder::Refuse);
// The same for a file made of several pieces, written one after another as they stand in memory.
bool WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error,
                         TClosedFolder closed = TClosedFolder::Refuse);
// The system's own part of writing: `path` is a link's target already, and names nothing or a regular
// file (or a link to one).
bool ReplaceRegularFile(const std::string& path, const std::vector<std::string_view>& pieces, std::string& error,
                        TClosedFolder closed);
// Removes the temporary files an earlier write to `path` left behind; how many it removed.
int RemoveLeftoverTemporaries(const std::string& path);

// The file `path` names in the end: the path itself, or, for a symbolic link, its target (links to
// links followed), whether or not that target exists yet.
std::string LinkTarget(const std::string& path);
// Why what `path` names (its links followed) is not written by replacing it: "" for nothing there or a
// regular file, else what it is ("a folder", "a device", "a FIFO", "a socket").
std::string NotReplaceable(const std::string& path);

// Makes a new, empty file in `folder`, readable by its owner only, named `stem`-YYYY-MM-DD-HHMMSS`ext`
// from the local time (-2, -3, … after it when that name is taken): a place of its own for a text that
// cannot go where it was meant to. Its path, or empty with what went wrong.
std::string CreateDatedFile(const std::string& folder, const std::string& stem, const std::string& ext,
                            std::string& error);

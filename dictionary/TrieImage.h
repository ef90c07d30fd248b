// The trie as built from a dictionary file, kept in a file of its own among the user's caches: the next
// start reads the built pools back instead of building them again (13 MB read, summed and checked in
// about 7 ms of CPU where building takes 18). An image stands for exactly one dictionary file (its device, inode,
// size and both times) as built by exactly this program file; any other image is left alone and the
// dictionary is built from its text as before. The image is read, never mapped: the file is nobody's
// but the user's, and a mapped file cut short under the program would kill it at its next listing.
// What is read is used only when it is whole, its checksum right and its links exactly as a build makes
// them (TrieCheck.h), so a damaged or crafted image can neither list a word the file does not hold nor
// slow a listing; it is then said to be damaged, and the trie is built from the text.
#pragma once

#include <cstdint>
#include <string>

// The dictionary file and the program file as they are at one moment. `known` is false when either
// cannot be looked at; no image is then used or written.
struct TrieImageIdentity {
  bool known = false;
  // The dictionary file was last changed at least TrieImageSettleTime ago. A file changed twice within
  // one step of the file system's clock keeps its times, and at the same size its identity: an image is
  // written only of a file whose every later change must show in its times.
  bool settled = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds since 1970
  std::uint64_t programDevice = 0, programInode = 0, programSize = 0;
  std::int64_t programModified = 0, programChanged = 0;
};
TrieImageIdentity IdentityOf(const std::string& dictionary);
extern std::int64_t TrieImageSettleTime;  // nanoseconds; two seconds, the coarsest step of a common file system

// Where the image of a dictionary file is kept in `folder`: a name made from the file's full path, so
// that a dictionary has one image, replaced when the file changes. Empty when the file does not exist.
std::string TrieImagePath(const std::string& folder, const std::string& dictionary);

// What reading an image came to.
//
// | Result  | When                                                                      | The pools |
// |---------|---------------------------------------------------------------------------|-----------|
// | Used    | a regular file, the image of `identity`, whole, checksum and links sound  | filled    |
// | None    | no file, no regular file (a FIFO is never waited on), another program's   | unchanged |
// |         | or another format's image, or the image of another state of the file      |           |
// | Damaged | the image of `identity`, but of the wrong size, cut short while read, its  | unchanged |
// |         | checksum wrong or its links not as a build makes them                     |           |
enum class TrieImageRead { Used, None, Damaged };

// Reads the image into the pools, which must be empty, and sets Root and the counts as loading the
// dictionary would have. Nothing of the file is used after it returns.
TrieImageRead ReadTrieImage(const std::string& image, const TrieImageIdentity& identity);

// Writes the trie as the image of the dictionary `identity` names, if it has settled; take the identity
// before the text is read, so that a change during the load leaves an image that no start uses.
bool WriteTrieImage(const std::string& image, const TrieImageIdentity& identity, std::string& error);

// The trie as built from a dictionary file, kept in a file of its own among the user's caches: the next
// start maps the built pools in place of the empty ones instead of building them again (a few system
// calls instead of 18 ms of CPU beside the window's start), and a second later gives them memory of their
// own again, on large pages, where the listing walks faster than over the file's pages. An image stands
// for exactly one dictionary file (its device, inode, size and both times) as built by exactly this
// program file; any other image is left alone and the dictionary is built from its text as before. A
// damaged image cannot make the trie's readers leave the pools or walk in circles (FindChild checks every
// link it follows); it can at worst list wrong words, until the dictionary or the program changes.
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

// Maps the image into the pools, which must be empty, and sets Root and the counts as loading the
// dictionary would have. False, with nothing changed, when the image is missing, is not of the file
// and program `identity` names, or does not fit the pools.
bool MapTrieImage(const std::string& image, const TrieImageIdentity& identity);

// Writes the trie as the image of the dictionary `identity` names, if it has settled; take the identity
// before the text is read, so that a change during the load leaves an image that no start uses.
bool WriteTrieImage(const std::string& image, const TrieImageIdentity& identity, std::string& error);

// Gives the pools and chain heads memory of their own with the image's content, the pools on large
// pages, which the listing walks faster than the file's pages; the file is then no longer used. Readers
// of the trie may go on reading meanwhile.
void MoveTrieImageToMemory();

// Whether any of the trie is still mapped from an image; and giving all of it back its own memory, the
// pools zero where they were mapped and every chain head zero.
bool TrieIsMapped();
void UnmapTrieImage();

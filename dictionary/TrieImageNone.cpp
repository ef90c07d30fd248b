// Windows keeps no trie image: each start builds the trie from the text. The image's identity is made
// of what a POSIX file system says of a file (device, inode, both times at nanoseconds) and of the
// program's own file; building the shipped dictionary takes a few tens of milliseconds, so a start
// loses little without it.
#include "TrieImage.h"

std::int64_t TrieImageSettleTime = 2000000000;

TrieImageIdentity IdentityOf(const std::string&) { return {}; }

std::string TrieImagePath(const std::string&, const std::string&) { return ""; }

TrieImageRead ReadTrieImage(const std::string&, const TrieImageIdentity&) { return TrieImageRead::None; }

bool WriteTrieImage(const std::string&, const TrieImageIdentity&, std::string& error) {
  error = "no trie image is kept on this system";
  return false;
}

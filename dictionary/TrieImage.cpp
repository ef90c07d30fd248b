#include "TrieImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#define XXH_INLINE_ALL  // the checksum's code is compiled in: no library more to load at every start
#include <xxhash.h>

#include "AtomicFile.h"
#include "Trie.h"
#include "TrieCheck.h"
#include "UserFolders.h"

namespace {
// The image's first bytes: what it is, the shape of the pools it fits, whose it is, the counts that
// loading the dictionary left, and the checksum of all of it (this field taken as zero). The pools'
// entries 0..nodeCount-1 follow, the nodes', the links', then the words' counts. The chain heads and the
// sums of the counts are not kept: reading makes the heads as a build does (TrieCheck.h), and the sums are
// made when a prediction first needs them (MakeSums).
struct ImageHeader {
  char magic[8];
  std::uint32_t format;
  std::uint32_t nodeBytes, linkBytes, nodeCapacity, bucketCount;
  std::uint32_t reserved;
  TrieImageIdentity identity;
  std::int32_t nodeCount, wordCount, linesLeftOut, unmappedLine;
  std::uint64_t checksum;  // XXH3, 64 bits
};
constexpr char kMagic[8] = {'f', 'k', 't', 'r', 'i', 'e', '\r', '\n'};
constexpr std::uint32_t kFormat = 3;  // 3: the counts pool

std::size_t PoolBytes(std::int32_t nodeCount) { return static_cast<std::size_t>(nodeCount) * sizeof(TrieNode); }
static_assert(sizeof(TrieNode) == sizeof(TrieLink), "both pools' parts are the same size");

std::size_t CountBytes(std::int32_t nodeCount) { return static_cast<std::size_t>(nodeCount) * sizeof(CountPool[0]); }

std::size_t ImageBytes(std::int32_t nodeCount) {
  return sizeof(ImageHeader) + 2 * PoolBytes(nodeCount) + CountBytes(nodeCount);
}

ImageHeader HeaderFor(const TrieImageIdentity& identity) {
  ImageHeader h;
  std::memset(static_cast<void*>(&h), 0, sizeof h);  // the padding too: the header is written as it stands in memory
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.format = kFormat;
  h.nodeBytes = sizeof(TrieNode);
  h.linkBytes = sizeof(TrieLink);
  h.nodeCapacity = kNodeCapacity;
  h.bucketCount = kBucketCount;
  h.identity = identity;
  return h;
}

// Whether two identities name the same state of the same file; `settled` is about the moment of asking.
bool SameIdentity(const TrieImageIdentity& a, const TrieImageIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed && a.programDevice == b.programDevice &&
         a.programInode == b.programInode && a.programSize == b.programSize &&
         a.programModified == b.programModified && a.programChanged == b.programChanged;
}

// Whether the header is this program's, for these pools and this state of the dictionary file. Its
// flags are looked at as bytes first: a byte other than 0 or 1 read as a bool is undefined.
bool IsOurs(const ImageHeader& h, const TrieImageIdentity& identity) {
  unsigned char known = 0, settled = 0;
  std::memcpy(&known, &h.identity.known, 1);
  std::memcpy(&settled, &h.identity.settled, 1);
  if (known > 1 || settled > 1) return false;
  ImageHeader expected = HeaderFor(identity);
  return std::memcmp(h.magic, expected.magic, sizeof h.magic) == 0 && h.format == expected.format &&
         h.nodeBytes == expected.nodeBytes && h.linkBytes == expected.linkBytes &&
         h.nodeCapacity == expected.nodeCapacity && h.bucketCount == expected.bucketCount &&
         SameIdentity(h.identity, identity);
}

bool CountsFit(const ImageHeader& h) {
  return h.nodeCount >= 2 && h.nodeCount <= kNodeCapacity && h.wordCount >= 0 && h.wordCount < h.nodeCount &&
         h.linesLeftOut >= 0 && h.unmappedLine >= 0;
}

// The checksum of a header as written, with its own field taken as zero, and of what follows it.
struct Checksum {
  XXH3_state_t state;

  explicit Checksum(ImageHeader h) {
    XXH3_64bits_reset(&state);
    h.checksum = 0;
    Add(&h, sizeof h);
  }
  void Add(const void* bytes, std::size_t length) { XXH3_64bits_update(&state, bytes, length); }
  std::uint64_t Value() { return XXH3_64bits_digest(&state); }
};

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool ReadAll(int fd, void* to, std::size_t bytes, std::size_t offset) {
  auto* p = static_cast<char*>(to);
  while (bytes > 0) {
    ssize_t n = pread(fd, p, bytes, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes a byte of every page of [p, p + bytes), which must hold zeros. The pools' pages are new at a
// start: read into untouched, each would be made by a fault inside the kernel's copy, and such a fault
// holds the lock of the whole address space while it clears its 2 MB page. The window's thread needs
// that lock for every library Qt maps meanwhile, and waited for it. A fault of the program's own
// write takes only the lock of the pools' mapping.
void TouchPages(char* p, std::size_t bytes) {
  constexpr std::size_t kPage = 4096;  // the smallest page: a larger one is touched more than once
  auto* at = reinterpret_cast<volatile char*>(p);
  for (std::size_t i = 0; i < bytes; i += kPage) at[i] = 0;
  if (bytes > 0) at[bytes - 1] = 0;
}

// Reads `bytes` at `offset` into `to` and adds them to the checksum a block at a time, while the block
// is still in the cache. False when the file ends first, as one cut short under the reader does.
bool ReadSummed(int fd, void* to, std::size_t bytes, std::size_t offset, Checksum& sum) {
  constexpr std::size_t kBlock = std::size_t{1} << 18;
  auto* p = static_cast<char*>(to);
  for (std::size_t done = 0; done < bytes;) {
    std::size_t n = std::min(kBlock, bytes - done);
    TouchPages(p + done, n);
    if (!ReadAll(fd, p + done, n, offset + done)) return false;
    sum.Add(p + done, n);
    done += n;
  }
  return true;
}

// The pools' entries an image was read into, zero again.
void ClearRead(std::int32_t nodeCount) {
  std::memset(static_cast<void*>(NodePool), 0, PoolBytes(nodeCount));
  std::memset(static_cast<void*>(LinkPool), 0, PoolBytes(nodeCount));
  std::memset(static_cast<void*>(CountPool), 0, CountBytes(nodeCount));
}

TrieImageRead ReadOpenImage(int fd, const TrieImageIdentity& identity) {
  ImageHeader h{};
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return TrieImageRead::None;
  if (!ReadAll(fd, &h, sizeof h, 0) || !IsOurs(h, identity)) return TrieImageRead::None;
  if (!CountsFit(h) || static_cast<std::uint64_t>(st.st_size) != ImageBytes(h.nodeCount)) return TrieImageRead::Damaged;
  PreparePoolsForFilling();
  Checksum sum(h);
  std::size_t part = PoolBytes(h.nodeCount);
  bool read = ReadSummed(fd, NodePool, part, sizeof h, sum) && ReadSummed(fd, LinkPool, part, sizeof h + part, sum) &&
              ReadSummed(fd, CountPool, CountBytes(h.nodeCount), sizeof h + 2 * part, sum);
  if (!read || sum.Value() != h.checksum || !CheckCounts(h.nodeCount) || !CheckTrie(h.nodeCount, h.wordCount)) {
    ClearRead(h.nodeCount);
    return TrieImageRead::Damaged;
  }
  FinishFillingPools(h.nodeCount);
  Root = &NodePool[1];
  NodeCount = h.nodeCount;
  WordCount = h.wordCount;
  DictionaryLinesLeftOut = h.linesLeftOut;
  DictionaryUnmappedLine = h.unmappedLine;
  return TrieImageRead::Used;
}

// FNV-1a: the name only spreads paths over file names; the header says whose image it really is.
std::uint64_t NameHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}
}  // namespace

std::int64_t TrieImageSettleTime = 2000000000;

TrieImageIdentity IdentityOf(const std::string& dictionary) {
  TrieImageIdentity identity;
  struct stat file{}, program{};
  if (stat(dictionary.c_str(), &file) != 0 || !S_ISREG(file.st_mode) || stat("/proc/self/exe", &program) != 0)
    return identity;
  identity.known = true;
  identity.device = file.st_dev;
  identity.inode = file.st_ino;
  identity.size = static_cast<std::uint64_t>(file.st_size);
  identity.modified = Nanoseconds(file.st_mtim);
  identity.changed = Nanoseconds(file.st_ctim);
  identity.programDevice = program.st_dev;
  identity.programInode = program.st_ino;
  identity.programSize = static_cast<std::uint64_t>(program.st_size);
  identity.programModified = Nanoseconds(program.st_mtim);
  identity.programChanged = Nanoseconds(program.st_ctim);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  identity.settled = Nanoseconds(now) - std::max(identity.modified, identity.changed) >= TrieImageSettleTime;
  return identity;
}

std::string TrieImagePath(const std::string& folder, const std::string& dictionary) {
  char* full = realpath(dictionary.c_str(), nullptr);
  if (!full) return "";
  std::uint64_t hash = NameHash(full);
  std::free(full);
  char name[40];
  std::snprintf(name, sizeof name, "/dictionary-%016llx.trie", static_cast<unsigned long long>(hash));
  return folder + name;
}

TrieImageRead ReadTrieImage(const std::string& image, const TrieImageIdentity& identity) {
  if (!identity.known || NodeCount != 1 || Root) return TrieImageRead::None;
  // Not blocking: a FIFO put where the image is kept would wait for a writer for ever.
  int fd = open(image.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TrieImageRead::None;
  TrieImageRead read = ReadOpenImage(fd, identity);
  close(fd);
  return read;
}

bool WriteTrieImage(const std::string& image, const TrieImageIdentity& identity, std::string& error) {
  if (!identity.known || !identity.settled || !Root || Root != &NodePool[1]) {
    error = "no dictionary file that has settled, or a trie not loaded from one";
    return false;
  }
  std::size_t slash = image.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(image.substr(0, slash), error)) return false;
  RemoveLeftoverTemporaries(image);
  ImageHeader h = HeaderFor(identity);
  h.nodeCount = NodeCount;
  h.wordCount = WordCount;
  h.linesLeftOut = DictionaryLinesLeftOut;
  h.unmappedLine = DictionaryUnmappedLine;
  std::string_view nodes(reinterpret_cast<const char*>(NodePool), PoolBytes(NodeCount));
  std::string_view links(reinterpret_cast<const char*>(LinkPool), PoolBytes(NodeCount));
  std::string_view counts(reinterpret_cast<const char*>(CountPool), CountBytes(NodeCount));
  Checksum sum(h);
  sum.Add(nodes.data(), nodes.size());
  sum.Add(links.data(), links.size());
  sum.Add(counts.data(), counts.size());
  h.checksum = sum.Value();
  std::vector<std::string_view> pieces = {{reinterpret_cast<const char*>(&h), sizeof h}, nodes, links, counts};
  return WriteFileAtomically(image, pieces, error);
}

#include "TrieImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "AtomicFile.h"
#include "Trie.h"
#include "UserFolders.h"

namespace {
// Every part of the image starts on this boundary, so that it can be mapped on any page size up to it.
constexpr std::size_t kAlign = std::size_t{1} << 16;

// The image's first bytes: what it is, the shape of the pools it fits, whose it is, and the counts that
// loading the dictionary left. The pools' used parts follow, each from a boundary, then the chain heads.
struct ImageHeader {
  char magic[8];
  std::uint32_t format;
  std::uint32_t nodeBytes, linkBytes, nodeCapacity, bucketCount;
  std::uint32_t reserved;
  TrieImageIdentity identity;
  std::int32_t nodeCount, wordCount, linesLeftOut, unmappedLine;
};
constexpr char kMagic[8] = {'f', 'k', 't', 'r', 'i', 'e', '\r', '\n'};
constexpr std::uint32_t kFormat = 1;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Bytes of each pool's part in the image: its used entries, then zeros up to the boundary.
std::size_t PoolPart(std::int32_t nodeCount) {
  return RoundUp(static_cast<std::size_t>(nodeCount) * sizeof(TrieNode), kAlign);
}
static_assert(sizeof(TrieNode) == sizeof(TrieLink), "both pools' parts are the same size");

std::size_t ImageBytes(std::int32_t nodeCount) { return kAlign + 2 * PoolPart(nodeCount) + sizeof LinkBuckets; }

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

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// The length of a pool's mapping: its used part up to a whole page. Zero when that would not fit in the
// pool itself (a mapping rounds up to whole pages and must not cover what follows the pool).
std::size_t MappedLength(std::int32_t nodeCount, std::size_t poolBytes) {
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || kAlign % page != 0) return 0;
  std::size_t length = RoundUp(static_cast<std::size_t>(nodeCount) * sizeof(TrieNode), page);
  return length <= poolBytes ? length : 0;
}

// What of an image is mapped: the bytes of each pool (0 once they have memory of their own again), and
// whether the chain heads' whole pages are.
std::size_t Mapped = 0;
bool HeadsMapped = false;
int ImageFile = -1;  // the mapped image, open until its pools have moved

bool MapPart(void* pool, std::size_t length, int fd, std::size_t offset) {
  void* at = mmap(pool, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(offset));
  return at == pool;
}

// The pool's own anonymous zero pages again, as before any mapping.
void ClearPart(void* pool, std::size_t length) {
  mmap(pool, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

// The chain heads' whole pages, which are mapped; the rest of them is read. They start on a boundary
// (see Trie.cpp).
std::size_t HeadPages() {
  auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return reinterpret_cast<std::uintptr_t>(LinkBuckets) % page == 0 ? sizeof LinkBuckets / page * page : 0;
}

// Every part an image may have mapped, zero and anonymous again.
void ClearParts(std::size_t poolLength) {
  if (poolLength > 0) {
    ClearPart(NodePool, poolLength);
    ClearPart(LinkPool, poolLength);
  }
  std::size_t heads = HeadPages();
  if (heads > 0) ClearPart(LinkBuckets, heads);
  std::memset(reinterpret_cast<char*>(LinkBuckets) + heads, 0, sizeof LinkBuckets - heads);
}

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

// Gives a mapped part of the trie memory of its own, `length` bytes of which the first `used` are read
// from the image at `offset`; `large`: on large pages where the system offers them, as the listing walks
// the file's small pages more slowly. The kernel puts the new pages in the old ones' place in one step
// under its own lock, and the bytes are the same before and after, so readers may go on reading
// meanwhile. Read from the file, not through the mapping, the image's pages are never resident beside
// the copy. False, the part as it was, otherwise.
bool MovePart(void* part, std::size_t length, std::size_t used, bool large, int fd, std::size_t offset) {
  constexpr std::size_t kLargePage = std::size_t{1} << 21;
  std::size_t slack = large ? kLargePage : 0;
  void* area = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return false;
  // On large pages: its start on a large page's boundary, the rest of the area given back.
  auto address = reinterpret_cast<std::uintptr_t>(area);
  std::size_t before = large ? RoundUp(address, kLargePage) - address : 0, after = slack - before;
  char* fresh = static_cast<char*>(area) + before;
  if (before > 0) munmap(area, before);
  if (after > 0) munmap(fresh + length, after);
  if (large) madvise(fresh, length, MADV_HUGEPAGE);
  bool copied = ReadAll(fd, fresh, used, offset);
  // The large page that holds the last entry need not be whole: what follows it is never read but as zero.
  std::size_t kept = RoundUp(used, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  if (length > kept) madvise(fresh + kept, length - kept, MADV_DONTNEED);
  if (!copied || mremap(fresh, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, part) == MAP_FAILED) {
    munmap(fresh, length);
    return false;
  }
  return true;
}

bool MapOpenImage(int fd, const TrieImageIdentity& identity) {
  ImageHeader h{};
  struct stat st{};
  if (!ReadAll(fd, &h, sizeof h, 0) || fstat(fd, &st) != 0) return false;
  ImageHeader expected = HeaderFor(identity);
  if (std::memcmp(h.magic, expected.magic, sizeof h.magic) != 0 || h.format != expected.format ||
      h.nodeBytes != expected.nodeBytes || h.linkBytes != expected.linkBytes ||
      h.nodeCapacity != expected.nodeCapacity || h.bucketCount != expected.bucketCount ||
      !SameIdentity(h.identity, identity))
    return false;
  if (h.nodeCount < 2 || h.nodeCount > kNodeCapacity || h.wordCount < 0 || h.wordCount >= h.nodeCount ||
      h.linesLeftOut < 0 || h.unmappedLine < 0 || static_cast<std::uint64_t>(st.st_size) != ImageBytes(h.nodeCount))
    return false;
  static_assert(sizeof NodePool == sizeof LinkPool, "one length maps either pool");
  std::size_t length = MappedLength(h.nodeCount, sizeof NodePool);
  if (length == 0) return false;

  std::size_t part = PoolPart(h.nodeCount);
  std::size_t heads = HeadPages();
  std::size_t headsAt = kAlign + 2 * part;
  bool mapped = MapPart(NodePool, length, fd, kAlign);
  mapped = mapped && MapPart(LinkPool, length, fd, kAlign + part);
  mapped = mapped && (heads == 0 || MapPart(LinkBuckets, heads, fd, headsAt));
  auto* rest = reinterpret_cast<char*>(LinkBuckets) + heads;
  if (mapped && ReadAll(fd, rest, sizeof LinkBuckets - heads, headsAt + heads) && NodePool[1].id == 1) {
    Mapped = length;
    HeadsMapped = heads > 0;
    Root = &NodePool[1];
    NodeCount = h.nodeCount;
    WordCount = h.wordCount;
    DictionaryLinesLeftOut = h.linesLeftOut;
    DictionaryUnmappedLine = h.unmappedLine;
    return true;
  }
  ClearParts(length);
  return false;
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

bool MapTrieImage(const std::string& image, const TrieImageIdentity& identity) {
  if (!identity.known || Mapped != 0 || HeadsMapped || NodeCount != 1 || Root) return false;
  int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (MapOpenImage(fd, identity)) {
    ImageFile = fd;
    return true;
  }
  close(fd);
  return false;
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
  std::size_t used = static_cast<std::size_t>(NodeCount) * sizeof(TrieNode);
  std::size_t part = PoolPart(NodeCount);
  std::string zeros(kAlign, '\0');
  std::string_view zero(zeros);
  std::vector<std::string_view> pieces = {
      {reinterpret_cast<const char*>(&h), sizeof h},
      zero.substr(sizeof h),
      {reinterpret_cast<const char*>(NodePool), used},
      zero.substr(0, part - used),
      {reinterpret_cast<const char*>(LinkPool), used},
      zero.substr(0, part - used),
      {reinterpret_cast<const char*>(LinkBuckets), sizeof LinkBuckets},
  };
  return WriteFileAtomically(image, pieces, error);
}

void MoveTrieImageToMemory() {
  if (Mapped != 0) {
    constexpr std::size_t kLargePage = std::size_t{1} << 21;
    auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t used = static_cast<std::size_t>(NodeCount) * sizeof(TrieNode);
    // Whole large pages where the pool has room for them; never past the pool.
    std::size_t length = std::max(std::min(RoundUp(used, kLargePage), sizeof NodePool / page * page), Mapped);
    bool moved = MovePart(NodePool, length, used, true, ImageFile, kAlign);
    if (!moved || !MovePart(LinkPool, length, used, true, ImageFile, kAlign + PoolPart(NodeCount))) return;
    Mapped = 0;
  }
  if (HeadsMapped) {
    std::size_t heads = HeadPages();
    if (!MovePart(LinkBuckets, heads, heads, false, ImageFile, kAlign + 2 * PoolPart(NodeCount))) return;
    HeadsMapped = false;
  }
  // Nothing of the file is mapped any more: whatever becomes of it, the trie stays as it is.
  if (ImageFile >= 0) close(ImageFile);
  ImageFile = -1;
}

bool TrieIsMapped() { return Mapped != 0 || HeadsMapped; }

void UnmapTrieImage() {
  ClearParts(Mapped);
  Mapped = 0;
  HeadsMapped = false;
  if (ImageFile >= 0) close(ImageFile);
  ImageFile = -1;
}

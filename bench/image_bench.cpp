// The trie's image of the default dictionary, read back as a start reads it, step by step: the copy into
// the pools alone, with its checksum, and whole (with the link check that makes the chain heads); the
// link check alone; and, for the choice between them, building the trie from the text and two ways of
// mapping a copy the program owns (an unlinked O_TMPFILE beside the image, a sealed memfd), each summed
// over the mapping. Every step starts on pools given back to the system, as a start finds them. And what
// the copy costs the rest of the program: another thread's mmap and munmap beside it.
// The dictionary's path: the first argument that is not a benchmark flag, else $FIVEKEYS_DICTIONARY,
// else data/dictionary.txt of the source tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Alphabet.h"
#include "BenchDictionary.h"
#include "DictionaryLoad.h"
#include "Trie.h"
#include "TrieCheck.h"
#include "TrieImage.h"

namespace {

std::string DictionaryPath = FIVEKEYS_DEFAULT_DICTIONARY;
const std::filesystem::path Images = std::filesystem::temp_directory_path() / "image_bench.images";
std::string ImagePath;
std::int32_t ImageNodes = 0, ImageWords = 0;

// Writes the image of the dictionary once, and notes its counts.
void MakeImage() {
  ClearDictionary();
  StartLoadingDictionary(DictionaryPath.c_str(), Images.string());
  FinishLoadingDictionary();  // the image is written at once
  ClearDictionary();
  ImagePath = TrieImagePath(Images.string(), DictionaryPath);
  if (ReadTrieImage(ImagePath, IdentityOf(DictionaryPath)) == TrieImageRead::Used) {
    ImageNodes = NodeCount;
    ImageWords = WordCount;
  }
  ClearDictionary();
}

std::size_t PartBytes() { return static_cast<std::size_t>(ImageNodes) * sizeof(TrieNode); }
std::size_t HeaderBytes() { return std::filesystem::file_size(ImagePath) - 2 * PartBytes(); }

// Empty pools whose pages are the system's again, as at a start.
void GiveBackPools() {
  ClearDictionary();
  madvise(NodePool, sizeof NodePool, MADV_DONTNEED);
  madvise(LinkPool, sizeof LinkPool, MADV_DONTNEED);
}

// With `touch`, each block's pages are written first, as ReadTrieImage does, so that the kernel's copy
// finds them made.
bool ReadPart(int fd, void* to, std::size_t bytes, std::size_t at, XXH3_state_t* sum, bool touch = false) {
  constexpr std::size_t kBlock = std::size_t{1} << 18;
  auto* p = static_cast<char*>(to);
  for (std::size_t done = 0; done < bytes;) {
    std::size_t n = std::min(kBlock, bytes - done);
    if (touch)
      for (std::size_t i = 0; i < n; i += 4096) reinterpret_cast<volatile char*>(p + done)[i] = 0;
    if (pread(fd, p + done, n, static_cast<off_t>(at + done)) != static_cast<ssize_t>(n)) return false;
    if (sum) XXH3_64bits_update(sum, p + done, n);
    done += n;
  }
  return true;
}

// Argument 0: the copy into the pools alone; 1: with the checksum, block by block; 2: ReadTrieImage,
// which checks every link and makes the chain heads as well.
void BM_ReadImage(benchmark::State& state) {
  if (ImageNodes == 0) return state.SkipWithError("no image");
  TrieImageIdentity identity = IdentityOf(DictionaryPath);
  for (auto _ : state) {
    state.PauseTiming();
    GiveBackPools();
    state.ResumeTiming();
    if (state.range(0) == 2) {
      if (ReadTrieImage(ImagePath, identity) != TrieImageRead::Used) state.SkipWithError("image refused");
      continue;
    }
    XXH3_state_t sum;
    XXH3_64bits_reset(&sum);
    int fd = open(ImagePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    XXH3_state_t* summing = state.range(0) == 1 ? &sum : nullptr;
    bool read = ReadPart(fd, NodePool, PartBytes(), HeaderBytes(), summing) &&
                ReadPart(fd, LinkPool, PartBytes(), HeaderBytes() + PartBytes(), summing);
    benchmark::DoNotOptimize(XXH3_64bits_digest(&sum));
    close(fd);
    if (!read) state.SkipWithError("short read");
  }
  const char* const labels[] = {"copy", "copy + checksum", "ReadTrieImage: copy + checksum + links"};
  state.SetLabel(labels[state.range(0)]);
  GiveBackPools();
}

// The link check alone, on pools already read; the chain heads it made are cleared between runs.
void BM_CheckTrie(benchmark::State& state) {
  GiveBackPools();
  if (ReadTrieImage(ImagePath, IdentityOf(DictionaryPath)) != TrieImageRead::Used) return state.SkipWithError("no image");
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int32_t i = 1; i < NodeCount; ++i) LinkBuckets[BucketOf(LinkPool[i].key)] = 0;
    state.ResumeTiming();
    if (!CheckTrie(NodeCount, WordCount)) state.SkipWithError("check failed");
  }
  state.counters["nodes"] = NodeCount;
  GiveBackPools();
}

void BM_BuildFromText(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    GiveBackPools();
    state.ResumeTiming();
    LoadDictionary(DictionaryPath.c_str());
  }
  GiveBackPools();
}

// A private copy of the image, mapped and summed over the mapping, as a mapping start would have to do
// before its first listing. Argument 0: the image's own file mapped (no copy: what a file cut short
// under the program kills it with), 1: an unlinked O_TMPFILE beside it filled by copy_file_range,
// 2: a memfd filled by sendfile and sealed against shrinking.
int PrivateCopy(int image, std::size_t size, int kind) {
  if (kind == 0) return dup(image);
  int copy = kind == 1 ? open(Images.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                       : memfd_create("trie", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy < 0) return -1;
  off_t in = 0, out = 0;
  for (std::size_t left = size; left > 0;) {
    ssize_t n = kind == 1 ? copy_file_range(image, &in, copy, &out, left, 0) : sendfile(copy, image, &in, left);
    if (n <= 0) {
      close(copy);
      return -1;
    }
    left -= static_cast<std::size_t>(n);
  }
  if (kind == 2) fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
  return copy;
}

void BM_MapCopy(benchmark::State& state) {
  if (ImageNodes == 0) return state.SkipWithError("no image");
  std::size_t size = std::filesystem::file_size(ImagePath);
  for (auto _ : state) {
    int image = open(ImagePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int copy = PrivateCopy(image, size, static_cast<int>(state.range(0)));
    void* at = copy < 0 ? MAP_FAILED : mmap(nullptr, size, PROT_READ, MAP_PRIVATE, copy, 0);
    if (at == MAP_FAILED) {
      state.SkipWithError("no copy mapped");
      break;
    }
    benchmark::DoNotOptimize(XXH3_64bits(at, size));
    munmap(at, size);
    close(copy);
    close(image);
  }
  const char* const labels[] = {"the image itself mapped", "O_TMPFILE + copy_file_range", "sealed memfd + sendfile"};
  state.SetLabel(labels[state.range(0)]);
}

// The image's pools copied and summed while another thread maps and unmaps 64 KB over and over, as the
// dynamic loader and Qt do beside the load at a start; counted: that thread's longest call and the
// calls it made, per millisecond of the copy. Argument 0: the copy's pages made by faults inside the kernel's copy,
// which hold the whole address space's lock while they clear a page; 1: each page written first.
void BM_MappingBesideTheCopy(benchmark::State& state) {
  if (ImageNodes == 0) return state.SkipWithError("no image");
  using Clock = std::chrono::steady_clock;
  double longest = 0, calls = 0, copying = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GiveBackPools();
    std::atomic<bool> done{false};
    long made = 0;
    std::thread mapper([&] {
      while (!done.load(std::memory_order_relaxed)) {
        Clock::time_point start = Clock::now();
        void* at = mmap(nullptr, 1 << 16, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) munmap(at, 1 << 16);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longest = std::max(longest, ms);
        ++made;
      }
    });
    state.ResumeTiming();
    Clock::time_point start = Clock::now();
    XXH3_state_t sum;
    XXH3_64bits_reset(&sum);
    int fd = open(ImagePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    bool touch = state.range(0) == 1;
    bool read = ReadPart(fd, NodePool, PartBytes(), HeaderBytes(), &sum, touch) &&
                ReadPart(fd, LinkPool, PartBytes(), HeaderBytes() + PartBytes(), &sum, touch);
    benchmark::DoNotOptimize(XXH3_64bits_digest(&sum));
    close(fd);
    copying += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.PauseTiming();
    done = true;
    mapper.join();
    calls += static_cast<double>(made);
    state.ResumeTiming();
    if (!read) state.SkipWithError("short read");
  }
  state.counters["longest mmap ms"] = longest;
  state.counters["mmaps per ms"] = copying > 0 ? calls / copying : 0;
  state.SetLabel(state.range(0) == 1 ? "pages written first" : "pages made inside the copy");
  GiveBackPools();
}

BENCHMARK(BM_BuildFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckTrie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingBesideTheCopy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!ChooseDictionary("image_bench", argc, argv, DictionaryPath)) return 1;
  BuildAlphabet();
  MakeImage();
  std::fprintf(stderr, "dictionary: %s, image: %s, %d nodes\n", DictionaryPath.c_str(), ImagePath.c_str(), ImageNodes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Images);
  return 0;
}

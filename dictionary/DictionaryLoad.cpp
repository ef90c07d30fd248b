#include "DictionaryLoad.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "Alphabet.h"
#include "Timeline.h"
#include "Trie.h"
#include "TrieImage.h"

namespace {
bool FromImage = false;  // the trie of the last load was read from an image

// What the loading thread does once the window has its trie built from the text: writing an image of it
// (14 MB). It waits until the window's start-up is surely over, so as not to slow it; it is done at once
// when the trie is about to change, and not at all when the program ends first (the next start does it).
enum class Due { Later, Now, Never };
constexpr auto kImageWait = std::chrono::seconds(3);

struct LaterWork {
  std::mutex mutex;
  std::condition_variable changed;
  Due due = Due::Later;

  void Set(Due to) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      due = to;
    }
    changed.notify_all();
  }
  // True when the work is to be done after all.
  bool Wait(std::chrono::seconds longest) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, longest, [this] { return due != Due::Later; });
    return due != Due::Never;
  }
};

// Keeps the loading thread off the core of the thread that started it while it loads. A new thread
// starts on its starter's core, and takes it from the window's thread, which then waits for the system
// to move one of the two (a few milliseconds of the start-up at every start); the load is meant to run
// beside the window's start, on another core. Where there is only one core it stays where it is.
class OffTheStartersCore {
 public:
  explicit OffTheStartersCore(int core) {
#if defined(__linux__)
    if (core < 0 || core >= CPU_SETSIZE || sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    if (!CPU_ISSET(core, &saved_) || CPU_COUNT(&saved_) < 2) return;
    cpu_set_t others = saved_;
    CPU_CLR(core, &others);
    moved_ = sched_setaffinity(0, sizeof others, &others) == 0;
#else
    (void)core;
#endif
  }
  // Back to every core it may run on, for what it does after the load.
  void Release() {
#if defined(__linux__)
    if (moved_) sched_setaffinity(0, sizeof saved_, &saved_);
#endif
    moved_ = false;
  }
  ~OffTheStartersCore() { Release(); }
  OffTheStartersCore(const OffTheStartersCore&) = delete;
  OffTheStartersCore& operator=(const OffTheStartersCore&) = delete;

 private:
#if defined(__linux__)
  cpu_set_t saved_{};
#endif
  bool moved_ = false;
};

// The core the calling thread runs on, -1 where that cannot be known.
int CurrentCore() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

// The image of the file, if there is a sound one of it as it is now; else the file's text, and once the
// load is over (`loaded` set) and its time has come, a new image. A damaged image goes at once, so that
// no later start reads it again before the new one is there.
void LoadWithImage(const std::string& path, const std::string& imageFolder, std::promise<void>& loaded,
                   LaterWork& later, int startersCore) {
  OffTheStartersCore away(startersCore);
  FromImage = false;
  TrieImageIdentity identity;
  std::string image;
  if (!imageFolder.empty()) {
    identity = IdentityOf(path);
    image = TrieImagePath(imageFolder, path);
  }
  TimelineMark("load: begins");
  if (identity.known && !image.empty() && NodeCount == 1) {
    TrieImageRead read = ReadTrieImage(image, identity);
    if (read == TrieImageRead::Used) {
      FromImage = true;
      TimelineMark("load: ends");
      loaded.set_value();
      return;
    }
    if (read == TrieImageRead::Damaged) std::remove(image.c_str());
  }
  try {
    BuildTrieFromText(path.c_str());
  } catch (...) {
    loaded.set_exception(std::current_exception());
    return;
  }
  TimelineMark("load: ends");
  loaded.set_value();
  away.Release();
  if (!identity.known || !identity.settled || image.empty() || !later.Wait(kImageWait)) return;
  std::string error;
  WriteTrieImage(image, identity, error);  // only a speed-up: a start without it builds the trie again
}

// A load started by StartLoadingDictionary, until LoadDictionary or ClearDictionary waits for it; the
// image it may write afterwards reads the pools, so whatever changes them waits for `task` too.
struct EarlyLoad {
  std::string path;
  LaterWork later;
  std::future<void> loaded;
  std::future<void> task;  // its destructor waits for the thread, which the program's end lets go at once

  ~EarlyLoad() { later.Set(Due::Never); }
};
EarlyLoad Early;

// Waits for the early load, if one was started, and says which file it loaded. Rethrows what it threw.
std::optional<std::string> FinishEarlyLoad() {
  if (!Early.loaded.valid()) return std::nullopt;
  std::string path = std::move(Early.path);
  Early.loaded.get();
  return path;
}
}  // namespace

void FinishLoadingDictionary() {
  FinishEarlyLoad();
  if (!Early.task.valid()) return;
  Early.later.Set(Due::Now);
  Early.task.get();
}

void StartLoadingDictionary(const char* path, const std::string& imageFolder) {
  FinishLoadingDictionary();
  BuildAlphabet();
  try {
    auto loaded = std::make_shared<std::promise<void>>();
    std::future<void> done = loaded->get_future();
    Early.later.Set(Due::Later);
    Early.task = std::async(std::launch::async, [file = std::string(path), imageFolder, loaded, core = CurrentCore()] {
      LoadWithImage(file, imageFolder, *loaded, Early.later, core);
    });
    Early.path = path;
    Early.loaded = std::move(done);
  } catch (const std::system_error&) {
    // No thread to be had: LoadDictionary does the work in its turn.
  }
}

bool DictionaryFromImage() { return FromImage; }

void LoadDictionary(const char* path) {
  if (FinishEarlyLoad() == path) return;
  FinishLoadingDictionary();
  FromImage = false;
  BuildTrieFromText(path);
}

void ClearDictionary() {
  FinishLoadingDictionary();
  FromImage = false;
  ResetTrie();
}

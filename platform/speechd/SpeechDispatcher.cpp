#include "SpeechDispatcher.h"

#include <libspeechd.h>
#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr const char* kClientName = "fivekeys";
// How long the end of the program waits for a call the service does not answer.
constexpr auto kEndWait = std::chrono::seconds(1);
// A call unanswered this long is said as a service that does not answer (it may still answer later).
constexpr auto kAnswerWait = std::chrono::seconds(5);

// Opens a connection; null with the library's reason. Autospawn starts the user's service if none runs.
SPDConnection* Connect(SPDConnectionMode mode, std::string& why) {
  char* error = nullptr;
  SPDConnection* connection = spd_open2(kClientName, "main", nullptr, mode, nullptr, 1, &error);
  if (!connection) why = error ? error : "the speech service does not answer";
  std::free(error);
  return connection;
}

// Whether the service's output module has a voice of that name.
bool Offers(SPDConnection* connection, const std::string& voice) {
  SPDVoice** listed = spd_list_synthesis_voices(connection);
  bool found = false;
  for (SPDVoice** v = listed; v && *v && !found; ++v) found = (*v)->name && voice == (*v)->name;
  if (listed) free_spd_voices(listed);
  return found;
}

// A write to a service that went away raises SIGPIPE in the writing thread; blocked there, the write
// fails instead and the connection is opened again.
void BlockBrokenPipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// What the user reads when there is no speech; the library's own reason, in English, goes with it.
std::string Unavailable(std::string why) {
  while (!why.empty() && (why.back() == '\n' || why.back() == '.' || why.back() == ' ')) why.pop_back();
  return "Речь недоступна: " + why + ".";
}

struct Job {
  enum class Kind { Start, Say, Stop } kind;
  std::string text;
};

// What the window's thread and the service's thread share. The thread holds it too, so a thread left
// waiting on a service that never answers can outlive the object that started it.
struct Shared {
  std::mutex mutex;
  std::condition_variable wake, finished;
  std::deque<Job> jobs;
  bool working = false, quit = false, done = false;
  std::chrono::steady_clock::time_point since;  // when the request being worked on was taken
  SPDConnection* connection = nullptr;  // the window's thread touches it only to cut a call short at the end
  std::string problem;                  // not yet taken by the window
  bool failing = false;                 // a failure was said and speech has not worked since
  TSpeechSettings settings;
};

// The service's thread: everything that talks to the library.
class Worker {
 public:
  explicit Worker(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {}

  void Run() {
    BlockBrokenPipe();
    for (;;) {
      Job job;
      {
        std::unique_lock lock(s_->mutex);
        s_->wake.wait(lock, [&] { return s_->quit || !s_->jobs.empty(); });
        if (s_->quit) break;
        job = std::move(s_->jobs.front());
        s_->jobs.pop_front();
        s_->working = true;
        s_->since = std::chrono::steady_clock::now();
      }
      Do(job);
      std::lock_guard lock(s_->mutex);
      s_->working = false;
    }
    Drop();
    std::lock_guard lock(s_->mutex);
    s_->done = true;
    s_->finished.notify_all();
  }

 private:
  void Do(const Job& job) {
    switch (job.kind) {
      case Job::Kind::Start: Open(); break;
      case Job::Kind::Say: Say(job.text); break;
      case Job::Kind::Stop:
        if (connection_) spd_cancel(connection_);
        break;
    }
  }

  // A service that went away fails the first write; it is opened once more for the same text.
  void Say(const std::string& text) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Open()) return;
      if (spd_say(connection_, SPD_MESSAGE, text.c_str()) >= 0) {
        Worked();
        return;
      }
      Drop();
    }
    Fail(Unavailable("служба речи перестала отвечать"));
  }

  bool Open() {
    if (connection_) return true;
    std::string why;
    // Single mode: the library's threaded mode closes by destroying the locks its own thread may still
    // hold, and this thread waits for every reply anyway.
    SPDConnection* connection = Connect(SPD_MODE_SINGLE, why);
    if (!connection) {
      Fail(Unavailable(why));
      return false;
    }
    const TSpeechSettings& settings = s_->settings;  // never changed after the thread starts
    if (!settings.language.empty()) spd_set_language(connection, settings.language.c_str());
    // The service takes any name and speaks an unknown one in its default voice: the name is checked.
    if (!settings.voice.empty() && (!Offers(connection, settings.voice) ||
                                    spd_set_synthesis_voice(connection, settings.voice.c_str()) < 0))
      Fail("Служба речи не знает голоса «" + settings.voice + "»; слова звучат её голосом по умолчанию.");
    spd_set_voice_rate(connection, settings.rate);
    spd_set_voice_pitch(connection, settings.pitch);
    spd_set_volume(connection, settings.volume);
    std::lock_guard lock(s_->mutex);
    connection_ = s_->connection = connection;
    return true;
  }

  void Drop() {
    if (!connection_) return;
    {
      std::lock_guard lock(s_->mutex);
      s_->connection = nullptr;
    }
    spd_close(connection_);
    connection_ = nullptr;
  }

  void Fail(const std::string& why) {
    std::lock_guard lock(s_->mutex);
    if (s_->failing) return;
    s_->failing = true;
    s_->problem = why;
  }

  void Worked() {
    std::lock_guard lock(s_->mutex);
    s_->failing = false;
  }

  std::shared_ptr<Shared> s_;
  SPDConnection* connection_ = nullptr;
};

class TSpeechDispatcher : public TSpeech {
 public:
  explicit TSpeechDispatcher(const TSpeechSettings& settings) : s_(std::make_shared<Shared>()) {
    s_->settings = settings;
  }

  ~TSpeechDispatcher() override {
    if (!thread_.joinable()) return;
    std::unique_lock lock(s_->mutex);
    s_->quit = true;
    s_->jobs.clear();
    // A call the service does not answer is cut short; the thread then closes the connection itself.
    if (s_->connection) shutdown(s_->connection->socket, SHUT_RDWR);
    s_->wake.notify_all();
    bool ended = s_->finished.wait_for(lock, kEndWait, [&] { return s_->done; });
    lock.unlock();
    if (ended)
      thread_.join();
    else
      thread_.detach();  // still starting a service that does not answer; the shared state stays with it
  }

  void Start() override { Push({Job::Kind::Start, {}}); }
  void Say(const std::string& utf8) override { Push({Job::Kind::Say, utf8}); }

  void Stop() override {
    std::lock_guard lock(s_->mutex);
    s_->jobs.clear();
    s_->jobs.push_back({Job::Kind::Stop, {}});
    WakeWorker();
  }

  bool Speaking() const override { return Busy(); }

  bool Busy() const override {
    std::lock_guard lock(s_->mutex);
    return !s_->jobs.empty() || s_->working;
  }

  std::string TakeProblem() override {
    std::lock_guard lock(s_->mutex);
    if (s_->problem.empty() && s_->working && !s_->failing &&
        std::chrono::steady_clock::now() - s_->since > kAnswerWait) {
      s_->failing = true;  // until a speech gets through
      return Unavailable("служба речи не отвечает");
    }
    return std::exchange(s_->problem, {});
  }

 private:
  void Push(Job job) {
    std::lock_guard lock(s_->mutex);
    s_->jobs.push_back(std::move(job));
    WakeWorker();
  }

  // The thread starts with the first request: a program that never speaks never has it. Called locked.
  void WakeWorker() {
    if (!thread_.joinable()) thread_ = std::thread([shared = s_] { Worker(shared).Run(); });
    s_->wake.notify_one();
  }

  std::shared_ptr<Shared> s_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<TSpeech> OpenSpeechDispatcher(const TSpeechSettings& settings) {
  return std::make_unique<TSpeechDispatcher>(settings);
}

bool ListSpeechVoices(std::vector<std::string>& voices, std::string& problem) {
  BlockBrokenPipe();
  SPDConnection* connection = Connect(SPD_MODE_SINGLE, problem);
  if (!connection) return false;
  SPDVoice** listed = spd_list_synthesis_voices(connection);
  for (SPDVoice** voice = listed; voice && *voice; ++voice)
    voices.push_back(std::string((*voice)->name ? (*voice)->name : "") + "\t" +
                     ((*voice)->language ? (*voice)->language : ""));
  if (listed) free_spd_voices(listed);
  spd_close(connection);
  if (!listed) problem = "the speech service lists no voices";
  return listed != nullptr;
}

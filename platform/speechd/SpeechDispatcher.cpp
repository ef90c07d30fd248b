#include "SpeechDispatcher.h"

#include <libspeechd.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <map>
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
  // The service's word on its voice: the id of the last text it took and of the last one it reports
  // ended or cancelled; without its reports (`told` false) a text counts as said once the service has it.
  bool told = false;
  long lastTaken = 0, lastEnded = 0;
};

// The library calls back on a thread of its own with the client's number and no user data: the number
// finds the backend. A connection leaves the table before it is closed, so no report finds it after.
std::mutex listenersMutex;
std::map<std::size_t, std::weak_ptr<Shared>>& Listeners() {
  static std::map<std::size_t, std::weak_ptr<Shared>> listeners;
  return listeners;
}

void SpeechEnded(std::size_t message, std::size_t client, SPDNotificationType) {
  std::shared_ptr<Shared> shared;
  {
    std::lock_guard lock(listenersMutex);
    auto found = Listeners().find(client);
    if (found != Listeners().end()) shared = found->second.lock();
  }
  if (!shared) return;
  std::lock_guard lock(shared->mutex);
  // Texts end in the order taken; a report may come before spd_say has returned its id.
  shared->lastEnded = std::max(shared->lastEnded, static_cast<long>(message));
}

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
        Ended();  // a cancel ends everything of ours; its reports may come later or not at all
        break;
    }
  }

  // A service that went away fails the first write; it is opened once more for the same text.
  void Say(const std::string& text) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!Open()) return;
      if (int id = spd_say(connection_, SPD_MESSAGE, text.c_str()); id >= 0) {
        Worked(id);
        return;
      }
      Drop();
    }
    Fail(Unavailable("служба речи перестала отвечать"));
  }

  bool Open() {
    if (connection_) return true;
    {
      // Once the program ends, nothing is opened again: a service cut short by the end is going away,
      // and the library reads a reply it never got as a string (a crash in spd_get_client_id).
      std::lock_guard lock(s_->mutex);
      if (s_->quit) return false;
    }
    std::string why;
    // Threaded: only the library's own reading thread hears the service's reports of a text's end.
    SPDConnection* connection = Connect(SPD_MODE_THREADED, why);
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
    client_ = Listen(connection);
    std::lock_guard lock(s_->mutex);
    connection_ = s_->connection = connection;
    s_->told = client_ != 0;
    s_->lastTaken = s_->lastEnded = 0;  // a service started again numbers its texts from the start
    return true;
  }

  // Asks the service to report each text's end (or its cancel); the client's number, 0 when it will not.
  std::size_t Listen(SPDConnection* connection) {
    int client = spd_get_client_id(connection);
    if (client <= 0) return 0;
    {
      std::lock_guard lock(listenersMutex);
      Listeners()[client] = s_;
    }
    connection->callback_end = connection->callback_cancel = SpeechEnded;
    if (spd_set_notification_on(connection, SPD_END) < 0 || spd_set_notification_on(connection, SPD_CANCEL) < 0) {
      std::lock_guard lock(listenersMutex);
      Listeners().erase(client);
      return 0;
    }
    return static_cast<std::size_t>(client);
  }

  void Drop() {
    if (!connection_) return;
    if (client_) {
      std::lock_guard lock(listenersMutex);
      Listeners().erase(client_);
      client_ = 0;
    }
    Ended();  // a closed connection's texts are nobody's to wait for
    {
      std::lock_guard lock(s_->mutex);
      s_->connection = nullptr;
      s_->told = false;
    }
    spd_close(connection_);
    connection_ = nullptr;
  }

  void Ended() {
    std::lock_guard lock(s_->mutex);
    s_->lastEnded = std::max(s_->lastEnded, s_->lastTaken);
  }

  void Fail(const std::string& why) {
    std::lock_guard lock(s_->mutex);
    if (s_->failing) return;
    s_->failing = true;
    s_->problem = why;
  }

  void Worked(int id) {
    std::lock_guard lock(s_->mutex);
    s_->failing = false;
    s_->lastTaken = std::max(s_->lastTaken, static_cast<long>(id));
  }

  std::shared_ptr<Shared> s_;
  SPDConnection* connection_ = nullptr;
  std::size_t client_ = 0;  // the connection's number with the service, while it reports ends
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
    // An idle connection is left whole: the library's reading thread is then cancelled while it reads.
    if (s_->connection && s_->working) shutdown(s_->connection->socket, SHUT_RDWR);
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

  bool Speaking() const override {
    std::lock_guard lock(s_->mutex);
    return !s_->jobs.empty() || s_->working || (s_->told && s_->lastEnded < s_->lastTaken);
  }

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

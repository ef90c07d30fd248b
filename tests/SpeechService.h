// A private speech service for tests and benchmarks: speech-dispatcher on a socket of its own, whose
// output module writes each text it is asked to say to a file ("seconds.nanoseconds|voice|text", the
// time the module ran by the wall clock) instead of speaking. SPEECHD_ADDRESS is set to it while it runs.
// The end-to-end tests have the same service in tests/e2e/speechservice.py.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TestSpeechService {
 public:
  // The service's files go in `folder`, which must exist. A `held` voice goes on saying each text until
  // Release(), so that a test sees a voice that has not ended without timing it.
  explicit TestSpeechService(std::filesystem::path folder, bool held = false) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_ / "conf" / "modules");
    std::filesystem::create_directories(folder_ / "log");
    const std::string f = folder_.string();
    std::ofstream(folder_ / "conf" / "speechd.conf")
        << "CommunicationMethod \"unix_socket\"\nSocketPath \"" << f << "/speechd.sock\"\nTimeout 0\n"
        << "LogDir \"" << f << "/log\"\nDefaultLanguage \"ru\"\n"
        << "AddModule \"record\" \"sd_generic\" \"record.conf\"\nDefaultModule record\n"
        << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n";
    // The configuration reader eats one level of backslashes; only the first $DATA is replaced.
    std::ofstream(folder_ / "conf" / "modules" / "record.conf")
        << "GenericExecuteSynth \"printf '%s|%s|%s\\\\n' \\\"$(date +%s.%N)\\\" '$VOICE' '$DATA' >> " << f
        << "/spoken.txt" << (held ? "; while [ ! -e " + f + "/released ]; do sleep 0.01; done" : "")
        << "\"\nGenericLanguage \"ru\" \"ru\" \"utf-8\"\nAddVoice \"ru\" \"MALE1\" \"ru\"\n"
        << "DefaultVoice \"ru\"\n";
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + f + "/speechd.sock").c_str(), 1);
  }
  ~TestSpeechService() { Stop(); }

  // Starts the service; false when it cannot be started (not installed).
  bool Start() {
    std::string command = "speech-dispatcher -C '" + (folder_ / "conf").string() + "' -t 0 -P '" +
                          (folder_ / "sd.pid").string() + "' -d >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    // Up once it listens and has said who it is: a test that stops or kills it needs its pid. The
    // starter writes its own pid first, opens the socket, then leaves a daemon in a session of its own
    // that writes the file again: only a pid that leads its session is the service's.
    auto up = [this] { return std::filesystem::exists(folder_ / "speechd.sock") && LeadsItsSession(Pid()); };
    for (int i = 0; i < 500 && !up(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return up();
  }

  // The service's process, from its pid file; 0 while there is none.
  pid_t Pid() const {
    std::ifstream in(folder_ / "sd.pid");
    pid_t pid = 0;
    return (in >> pid) && pid > 0 ? pid : 0;
  }

  // A held voice ends what it is saying, and says every text after it at once.
  void Release() const { std::ofstream(folder_ / "released"); }

  // Ends the service as if it had crashed: no goodbye to its clients.
  void Stop() {
    pid_t pid = Pid();
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    for (int i = 0; i < 200 && Alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::filesystem::remove(folder_ / "sd.pid");
    std::filesystem::remove(folder_ / "speechd.sock");
  }

  struct Said {
    double when;  // seconds since the epoch, by the wall clock
    std::string text;
  };
  std::vector<Said> Spoken() const {
    std::vector<Said> said;
    std::ifstream in(folder_ / "spoken.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::size_t a = line.find('|'), b = line.find('|', a + 1);
      if (a == std::string::npos || b == std::string::npos) continue;
      said.push_back({std::atof(line.substr(0, a).c_str()), line.substr(b + 1)});
    }
    return said;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Said& s : Spoken()) texts.push_back(s.text);
    return texts;
  }
  // Waits until `count` texts are recorded, at most `ms`; whether they are.
  bool WaitFor(std::size_t count, int ms = 10000) const {
    for (int waited = 0; Spoken().size() < count && waited < ms; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Spoken().size() >= count;
  }

 private:
  // The daemon is the one process of the service that leads a session of its own.
  static bool LeadsItsSession(pid_t pid) { return pid > 0 && getsid(pid) == pid; }

  // Whether `pid` still runs: a killed daemon may stay a zombie until whoever adopted it reaps it.
  static bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return stat && field != "Z" && field != "X";
  }

  std::filesystem::path folder_;
};

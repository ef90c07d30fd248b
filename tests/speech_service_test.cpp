// The speech service's backend against a real, private speech-dispatcher: texts said in order, a service
// that dies reconnected at the next speech or said once, none at all said once, and an end that does not
// wait forever on a service that stopped answering.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SpeechDispatcher.h"
#include "SpeechService.h"
#include "TempDir.h"

namespace {

using S = std::vector<std::string>;

// Waits until the backend has done what it was asked (a generous bound: a test must not hang).
void Settle(TSpeech& speech) {
  for (int i = 0; i < 10000 && speech.Busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class SpeechServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!service.Start()) GTEST_SKIP() << "speech-dispatcher cannot start here";
  }
  pid_t ServicePid() const { return service.Pid(); }
  TempDir dir;
  TestSpeechService service{dir.Path()};
};

TEST_F(SpeechServiceTest, TextsAreSaidInTheOrderAsked) {
  auto speech = OpenSpeechDispatcher({});
  for (const char* word : {"мама", "мыла", "раму"}) speech->Say(word);
  ASSERT_TRUE(service.WaitFor(3));
  EXPECT_EQ(service.Texts(), (S{"мама", "мыла", "раму"}));
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "");
}

TEST_F(SpeechServiceTest, SpeakingFromTheRequestUntilTheServiceHasIt) {
  auto speech = OpenSpeechDispatcher({});
  EXPECT_FALSE(speech->Speaking());
  speech->Start();
  Settle(*speech);
  pid_t pid = ServicePid();
  kill(pid, SIGSTOP);  // the text cannot reach the service yet, however the threads are scheduled
  speech->Say("раз");
  EXPECT_TRUE(speech->Speaking()) << "asked for and not yet with the service";
  kill(pid, SIGCONT);
  ASSERT_TRUE(service.WaitFor(1));
  for (int i = 0; i < 10000 && speech->Speaking(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(speech->Speaking()) << "the service has it, and its voice (which lasts no time) ended";
}

TEST_F(SpeechServiceTest, StopDropsWhatWaits) {
  auto speech = OpenSpeechDispatcher({});
  speech->Start();
  Settle(*speech);
  pid_t pid = ServicePid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGSTOP);  // the first text is held in the service's thread; the others wait in the queue
  for (const char* word : {"раз", "два", "три"}) speech->Say(word);
  speech->Stop();
  kill(pid, SIGCONT);
  Settle(*speech);
  speech->Say("четыре");
  for (int i = 0; i < 10000 && (service.Texts().empty() || service.Texts().back() != "четыре"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  S said = service.Texts();
  // The text held when Stop came may be cut off before its module ran; the waiting ones never run.
  if (!said.empty() && said.front() == "раз") said.erase(said.begin());
  EXPECT_EQ(said, S{"четыре"}) << speech->TakeProblem();
}

TEST_F(SpeechServiceTest, AServiceThatDiesIsReconnectedAtTheNextSpeech) {
  auto speech = OpenSpeechDispatcher({});
  speech->Say("раз");
  ASSERT_TRUE(service.WaitFor(1));
  service.Stop();
  ASSERT_TRUE(service.Start());
  speech->Say("два");
  ASSERT_TRUE(service.WaitFor(2)) << "the old connection is dead; a new one says it";
  EXPECT_EQ(service.Texts(), (S{"раз", "два"}));
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "") << "a service back at once is nothing to tell";
}

TEST_F(SpeechServiceTest, AServiceThatStaysAwayIsSaidOnceAndTriedAgain) {
  auto speech = OpenSpeechDispatcher({});
  speech->Say("раз");
  ASSERT_TRUE(service.WaitFor(1));
  service.Stop();
  speech->Say("два");
  Settle(*speech);
  std::string problem = speech->TakeProblem();
  EXPECT_EQ(problem.rfind("Речь недоступна: ", 0), 0u) << problem;
  speech->Say("три");
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "") << "said once, not at every word";
  ASSERT_TRUE(service.Start());
  speech->Say("четыре");
  ASSERT_TRUE(service.WaitFor(2));
  EXPECT_EQ(service.Texts(), (S{"раз", "четыре"}));
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "") << "back again without a word";
}

TEST_F(SpeechServiceTest, AVoiceAndTheServicesScalesAreTakenFromTheSettings) {
  TSpeechSettings settings;
  settings.voice = "ru";
  settings.rate = -100;
  settings.volume = 100;
  auto speech = OpenSpeechDispatcher(settings);
  speech->Say("голос");
  ASSERT_TRUE(service.WaitFor(1));
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "") << "a voice the service has is no problem";
  std::vector<std::string> voices;
  std::string problem;
  ASSERT_TRUE(ListSpeechVoices(voices, problem)) << problem;
  EXPECT_EQ(voices, (S{"ru\tru"})) << "the voice list names the module's one voice";

  settings.voice = "нет такого";
  speech = OpenSpeechDispatcher(settings);
  speech->Say("другой");
  ASSERT_TRUE(service.WaitFor(2)) << "an unknown voice still speaks, in the default one";
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(),
            "Служба речи не знает голоса «нет такого»; слова звучат её голосом по умолчанию.");
  EXPECT_EQ(speech->TakeProblem(), "");
}

TEST_F(SpeechServiceTest, TheEndDoesNotWaitForeverOnAServiceThatStoppedAnswering) {
  auto speech = OpenSpeechDispatcher({});
  speech->Say("раз");
  ASSERT_TRUE(service.WaitFor(1));
  Settle(*speech);
  pid_t pid = ServicePid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGSTOP);
  speech->Say("два");  // the service's thread now waits for a reply that never comes
  speech.reset();       // and the end cuts that wait short
  kill(pid, SIGCONT);
  SUCCEED();
}

TEST_F(SpeechServiceTest, AServiceThatDoesNotAnswerIsSaidOnce) {
  pid_t pid = ServicePid();
  ASSERT_GT(pid, 0);
  kill(pid, SIGSTOP);  // its socket takes the connection; nothing answers
  auto speech = OpenSpeechDispatcher({});
  speech->Start();
  std::string problem;
  for (int i = 0; i < 20000 && problem.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    problem = speech->TakeProblem();
  }
  EXPECT_EQ(problem, "Речь недоступна: служба речи не отвечает.");
  EXPECT_EQ(speech->TakeProblem(), "") << "said once";
  kill(pid, SIGCONT);
  speech->Say("раз");
  ASSERT_TRUE(service.WaitFor(1)) << "a service that answers late is used";
}

// A voice that lasts until the test ends it: the backend speaks until the service reports the end, and
// a Stop ends it at once (the service cancels the voice).
TEST(SpeechServiceVoice, SpeakingUntilTheServiceReportsTheEnd) {
  for (bool stop : {false, true}) {
    TempDir dir;
    TestSpeechService service(dir.Path(), true);
    if (!service.Start()) GTEST_SKIP() << "speech-dispatcher cannot start here";
    auto speech = OpenSpeechDispatcher({});
    speech->Say("раз");
    ASSERT_TRUE(service.WaitFor(1));
    Settle(*speech);
    EXPECT_TRUE(speech->Speaking()) << "the service has the text, and its voice goes on";
    if (stop)
      speech->Stop();
    else
      service.Release();
    for (int i = 0; i < 10000 && speech->Speaking(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(speech->Speaking()) << (stop ? "stopped" : "the voice ended");
    EXPECT_EQ(speech->TakeProblem(), "");
  }
}

TEST(SpeechServiceMissing, NoServiceIsSaidOnce) {
  TempDir dir;
  TestSpeechService nowhere(dir.Path());  // never started: its socket does not exist
  auto speech = OpenSpeechDispatcher({});
  speech->Start();
  Settle(*speech);
  std::string problem = speech->TakeProblem();
  EXPECT_EQ(problem.rfind("Речь недоступна: ", 0), 0u) << problem;
  EXPECT_NE(problem.find("speechd.sock"), std::string::npos) << "the library's reason goes with it: " << problem;
  speech->Say("раз");
  Settle(*speech);
  EXPECT_EQ(speech->TakeProblem(), "");
  std::vector<std::string> voices;
  EXPECT_FALSE(ListSpeechVoices(voices, problem));
  EXPECT_EQ(voices, S{});
}

}  // namespace

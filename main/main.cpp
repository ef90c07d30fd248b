// The program's entry: read the settings, create the application's one window and run until it closes.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ClipboardSender.h"
#include "DataFolder.h"
#include "Exception.h"
#include "Forms.h"
#include "InputSettings.h"
#include "KeyNames.h"
#include "Learnt.h"
#include "LoadSettings.h"
#include "Messages.h"
#include "My.h"
#include "QtPlatform.h"
#include "SpeechDispatcher.h"
#include "SpeechSettings.h"
#include "TextSaver.h"
#include "WaylandSender.h"
#include "X11Sender.h"
#include "Zoom.h"

// The exit status when the text could not be written to its --save file at the end.
constexpr int kTextNotKept = 3;

namespace {
// --list-voices, before any option that ends the program as well: the voices, one a line, or exit 1.
bool AsksForVoices(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") return false;
    if (arg == "--list-voices") return true;
  }
  return false;
}

// --forget, before any option that ends the program as well. It ends the program rather than starting
// afresh: a start that forgot, left in a launcher's command line, would forget at every start.
bool AsksToForget(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") return false;
    if (arg == "--forget") return true;
  }
  return false;
}

int Forget() {
  std::string problem;
  std::string path = DataFolderPlace(kLearntFileName, problem);
  if (path.empty() || !ForgetLearnt(path, problem)) {
    std::fprintf(stderr, "fivekeys: %s\n", Fill(Tr("the learnt counts are not forgotten: %1"), {problem}).c_str());
    return 1;
  }
  return 0;
}

// The zoom the settings ask for; `fit` learns the screen's room from Qt, which has just started.
double ZoomOf(const TSettings& settings, const TQtPlatform& platform) {
  if (settings.Text("zoom") != "fit") return settings.Factor("zoom");
  int width = 0, height = 0;
  platform.Room(width, height);
  return FitZoom(width, height, Screen->UnzoomedPixelsPerInch());
}

int ListVoices() {
  std::vector<std::string> voices;
  std::string problem;
  if (!ListSpeechVoices(voices, problem)) {
    std::fprintf(stderr, "fivekeys: %s\n", Fill(Tr("no voices: %1"), {problem}).c_str());
    return 1;
  }
  for (const std::string& voice : voices) std::puts(voice.c_str());
  return 0;
}

// What the send key types into: another window on an X desktop and on a Wayland compositor that lets a
// program type into another; elsewhere (no XTest, GNOME or KDE on Wayland) the clipboard, which the
// send's message then names.
std::unique_ptr<TSender> OpenSender(TQtPlatform& platform) {
  std::string unused;
  std::unique_ptr<TSender> typing = platform.OnWayland() ? OpenWaylandSender(unused) : OpenX11Sender(unused);
  if (typing) return typing;
  return OpenClipboardSender([&platform](const std::string& utf8) { platform.OfferOnClipboard(utf8); });
}
}  // namespace

// The messages' catalogue: beside the program when it runs from its build tree, else the installed one.
std::string MessagesFolder() {
  std::error_code ec;
  std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "locale";
  return !ec && std::filesystem::is_directory(beside, ec) ? beside.string() : FIVEKEYS_LOCALE_DIR;
}

int main(int argc, char** argv) {
  OpenMessages(MessagesFolder());
  if (AsksForVoices(argc, argv)) return ListVoices();
  if (AsksToForget(argc, argv)) return Forget();
  TSettings settings(KeyByName);
  std::string problem;
  if (int status = AnswerWithoutWindow(LoadSettings(argc, argv, settings, problem), problem, FIVEKEYS_VERSION);
      status >= 0)
    return status;
  ConfigureDoor(settings, Application->Door(), KeyByName("Space"));
  // The save file is named from the folder the program was started in, before it moves to its data.
  std::string save = SavePlace(settings);
  // Learnt counts live beside the program's own kept text, whatever --save names.
  std::string learntFile;
  if (settings.On("learn")) {
    learntFile = DataFolderPlace(kLearntFileName, problem);
    if (learntFile.empty()) settings.AddProblem("--predict-learn: " + problem + "; выученное не сохраняется.");
  }
  bool print = settings.On("print"), clipboard = settings.On("clipboard");
  if (!save.empty()) std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit makes a write fail, not the program
  // Started in a folder without its data files, the installed program reads the installed ones.
  ChooseDataFolder(FIVEKEYS_DATA_DIR);
  // The dictionary loads on a second core while the display is checked, Qt starts and the window is
  // built; the window's start-up waits for it where it needs its counts.
  StartLoadingData();
  if (!CanOpenDisplay(problem)) {
    std::fprintf(stderr, "fivekeys: %s\n", problem.c_str());
    return 1;
  }
  TQtPlatform platform(argc, argv, settings.On("gamepad"));
  Screen->SetZoom(ZoomOf(settings, platform));
  // A signal ends the loop rather than the process, so that what waits to be written is written.
  if (!save.empty() || !learntFile.empty() || print || clipboard) platform.EndLoopOnSignals();
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->TakeSettings(settings, save);
    Form1->LearntFile = learntFile;
    if (!settings.IsDefault("zoom")) Form1->AllowResizing();  // one who asked for a size may change it
    if (Form1->WantsSpeech()) Form1->Speech = OpenSpeechDispatcher(SpeechSettingsOf(settings));
    if (std::find(Form1->Extras.begin(), Form1->Extras.end(), KeyRole::Send) != Form1->Extras.end()) {
      Form1->SendEnter = settings.On("send-enter");
      Form1->Sender = OpenSender(platform);
    }
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  int status = 0;
  if (Form1) {
    std::string text = Form1->FinishText();
    if (print) std::fwrite(text.data(), 1, text.size(), stdout);
    if (clipboard) platform.LeaveOnClipboard(text);
    // The last save failed: the text went elsewhere, or nowhere; a script or a menu entry learns it
    // from the status, a person from the line.
    if (!Form1->KeepFailure.empty()) {
      std::fprintf(stderr, "fivekeys: %s\n", Form1->KeepFailure.c_str());
      status = kTextNotKept;
    }
  }
  return status;
}

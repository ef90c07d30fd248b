// The program's entry on Windows: the same start as on Linux (main.cpp) on the Win32 backend. What
// Windows does not have here is said, not pretended: no speech service (--echo), no list of voices; an
// end signal is the window's close. Arguments come as the system's UTF-16 and go on as UTF-8.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "Exception.h"
#include "Forms.h"
#include "InputSettings.h"
#include "KeyNames.h"
#include "LoadSettings.h"
#include "My.h"
#include "SpeechSettings.h"
#include "TextSaver.h"
#include "Win32Platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// The exit status when the text could not be written to its --save file at the end.
constexpr int kTextNotKept = 3;

namespace {
namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// A program of the windows subsystem has no console of its own: what it prints goes to the one it was
// started from, if any, or where its standard handles were sent.
void UseParentsConsole() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out && out != INVALID_HANDLE_VALUE) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

// The data installed beside the program: the folder the .exe is in.
std::string ProgramFolder() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return Utf8(fs::path(path).parent_path());
}

// Leaves UTF-8 text on the clipboard as the system's Unicode text; the system keeps it after the end.
void LeaveOnClipboard(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<std::size_t>(n) + 1) * sizeof(wchar_t));
  if (!memory) return;
  auto* text = static_cast<wchar_t*>(GlobalLock(memory));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text, n);
  text[n] = L'\0';
  GlobalUnlock(memory);
  if (OpenClipboard(nullptr) && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory)) {
    CloseClipboard();
    return;
  }
  CloseClipboard();
  GlobalFree(memory);
}
}  // namespace

int wmain(int argc, wchar_t** wargv) {
  UseParentsConsole();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8Argument(wargv[i]));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (const std::string& arg : args)
    if (arg == "--list-voices") {
      std::fputs("fivekeys: no voices: there is no speech service on Windows\n", stderr);
      return 1;
    }
  TSettings settings(KeyByName);
  std::string problem;
  if (int status = AnswerWithoutWindow(LoadSettings(argc, argv.data(), settings, problem), problem, FIVEKEYS_VERSION);
      status >= 0)
    return status;
  ConfigureDoor(settings, Application->Door(), KeyByName("Space"));
  std::string save = SavePlace(settings);
  bool print = settings.On("print"), clipboard = settings.On("clipboard");
  ChooseDataFolder(ProgramFolder());
  StartLoadingData();
  TWin32Platform platform;
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->TakeSettings(settings, save);
    if (EchoOf(settings) != TEcho::Off)
      Form1->SettingsProblems.push_back("--echo: на Windows нет службы речи; текст не произносится.");
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  int status = 0;
  if (Form1) {
    std::string text = Form1->FinishText();
    if (print) {
      std::fflush(stdout);
      _setmode(_fileno(stdout), _O_BINARY);  // the text's own line ends, not doubled CRs
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (clipboard) LeaveOnClipboard(text);
    if (!Form1->KeepFailure.empty()) {
      std::fprintf(stderr, "fivekeys: %s\n", Form1->KeepFailure.c_str());
      status = kTextNotKept;
    }
  }
  return status;
}

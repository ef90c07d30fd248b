// The program's entry: read the settings, create the application's one window and run until it closes.
#include <cstdio>
#include <string>

#include "DataFolder.h"
#include "Exception.h"
#include "Forms.h"
#include "InputSettings.h"
#include "KeyNames.h"
#include "My.h"
#include "QtPlatform.h"

int main(int argc, char** argv) {
  TSettings settings(KeyByName);
  std::string problem;
  switch (LoadSettings(argc, argv, settings, problem)) {
    case SettingsOutcome::Help: std::fputs(HelpText("fivekeys").c_str(), stdout); return 0;
    case SettingsOutcome::Version: std::puts("fivekeys " FIVEKEYS_VERSION); return 0;
    case SettingsOutcome::Error: std::fprintf(stderr, "fivekeys: %s\n", problem.c_str()); return 2;
    case SettingsOutcome::Run: break;
  }
  // Started in a folder without its data files, the installed program reads the installed ones.
  ChooseDataFolder(FIVEKEYS_DATA_DIR);
  // The dictionary loads on a second core while the display is checked, Qt starts and the window is
  // built; the window's start-up waits for it where it would have loaded it.
  StartLoadingData();
  if (!CanOpenDisplay(problem)) {
    std::fprintf(stderr, "fivekeys: %s\n", problem.c_str());
    return 1;
  }
  ConfigureDoor(settings, Application->Door(), KeyByName("Space"));
  // Qt's own options (-platform, -display, …) are Qt's; the settings above never see them pass.
  TQtPlatform platform(argc, argv, settings.On("gamepad"));
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->SettingsProblems = settings.Problems();
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return 0;
}

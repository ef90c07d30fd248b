// The program's entry: create the application's one window and run until it closes.
#include "DataFolder.h"
#include "Exception.h"
#include "Forms.h"
#include "My.h"
#include "QtPlatform.h"

int main(int argc, char** argv) {
  // Started in a folder without its data files, the installed program reads the installed ones.
  ChooseDataFolder(FIVEKEYS_DATA_DIR);
  // The dictionary loads on a second core while Qt starts and the window is built; the window's
  // start-up waits for it where it would have loaded it.
  StartLoadingData();
  TQtPlatform platform(argc, argv);
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return 0;
}

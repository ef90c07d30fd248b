// The main window: the keyboard frame, the text, the word list and the statistics label. It holds no
// logic of its own; its handlers call into the keyboard, the current word and the dictionary.
// It is built from MyDescription; FormActivate fills it once, at the window's first activation, and
// builds the keyboard, which the window owns and KeyboardGroup names while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Scanner.h"

class Group;
class TWindowScan;

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  TGroupBox* Keys = nullptr;
  TMemo* TEXT = nullptr;
  TListBox* WORDS = nullptr;
  TLabel* Info = nullptr;
  TGroupBox* PTEXT = nullptr;
  TGroupBox* PWORDS = nullptr;
  TMemo* Task = nullptr;

  // Lines of the settings file that could not be used (UTF-8), said after start-up with the data files'.
  std::vector<std::string> SettingsProblems;
  // Scanning, as the settings ask for it; the window starts it with its keyboard.
  TScanSettings Scan;

  void FormActivate(TObject* Sender);
  void TEXTKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void TEXTKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WORDSKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WORDSEnter(TObject* Sender);

 private:
  void Build();
  void BindHandlers(TControl* control, const struct ControlDescription& d);
  void ReturnToKeyboard();

  void StartScanning();

  std::unique_ptr<Group> keyboard_;
  std::unique_ptr<TWindowScan> scanSurface_;  // while scanning is on, the scanner steps over it
  std::unique_ptr<TScanner> scanner_;
};

extern TForm1* Form1;

// Starts what the window's start-up reads from disk before the window exists: the dictionary loads on
// a second core while Qt starts and the window is built, and FormActivate waits for it where it would
// have loaded it.
void StartLoadingData();

// Appends the lines of "text.txt" in the working folder to `editor`.
void LoadText(TMemo* editor);

// The four lines the statistics label shows after the dictionary is loaded.
AnsiString StatisticsText();

// Where the shipped word list comes from; the statistics label shows it.
extern const char* const DictionarySource;

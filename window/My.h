// The main window: the keyboard frame, the text, the word list and the statistics label. Its handlers
// call into the keyboard, the current word and the dictionary; what it does itself is its start-up
// (building the keyboard, reading the data files, saying once what could not be used) and the services
// it owns: keeping the text, the spoken echo, scanning and sending the text into another window.
// It is built from MyDescription; FormActivate fills it once, at the window's first activation, and
// builds the keyboard, which the window owns and KeyboardGroup names while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Grid.h"
#include "PredictSettings.h"
#include "Scanner.h"
#include "SpeechSettings.h"
#include "TextReader.h"

class Group;
class TSettings;
class TFileLock;
class TLearnt;
class TSender;
class TSpeech;
class TSpokenEcho;
class TTextSaver;
class TTimer;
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
  TTextEncoding TextEncoding = TTextEncoding::Cp1251;  // what "text.txt" was read in; a saved text keeps it

  // Lines of the settings file that could not be used (UTF-8), said after start-up with the data files'.
  std::vector<std::string> SettingsProblems;
  // Scanning, as the settings ask for it; the window starts it with its keyboard.
  TScanSettings Scan;
  // After a mark and the space on the figures layout, the layout it was reached from comes back
  // (Group::returnToLetters). Set before the window shows.
  bool ReturnToLetters = false;
  // Prediction, as the settings ask for it; off, the cursor stays where the user left it.
  TPredictSettings Predict;
  // With Predict.learn: the file the learnt counts are kept in (empty: nothing is learnt). Set before
  // the window shows.
  std::string LearntFile;

  // Keeping the text: the file it is saved in as it is typed (empty: none), at most once every `delay`
  // ms, and whether a start shows that file's text instead of text.txt's. Set before the window shows.
  // `own`: the file is the program's own place in the user's data folder (`--save=auto`), which is
  // nobody's data file: a start without a kept text starts empty, not with text.txt's demo, and the
  // text is written in UTF-8, whatever an earlier version left there.
  struct KeepText {
    std::string save;
    int delay = 500;
    bool continueText = false;
    bool own = false;
  } Keep;
  // Saying the text aloud: when (off: never), and the speech service it goes to (null: none). Set
  // before the window shows; the service is asked for nothing until the window starts.
  TEcho Echo = TEcho::Off;
  bool ScanCues = false;  // scanning says a cue for each mark through Speech
  std::unique_ptr<TSpeech> Speech;
  // The extra command keys every layout gets, in their order. Set before the window shows.
  ExtraKeys Extras;
  // Whether anything the settings ask for speaks: the echo, the scan's cues or the key that says the
  // sentence.
  bool WantsSpeech() const;
  // Sending the text into the window the user writes in: the desktop's window that was active before
  // this one (null: the send key is not on the keyboard), and whether Return follows the text. Set
  // before the window shows.
  std::unique_ptr<TSender> Sender;
  bool SendEnter = false;

  // The send key: types the whole text into the target and empties the editor once it went out whole;
  // otherwise the text stays and the message box says, once, what happened.
  void SendText();

  // What the settings ask of the window alike on every system, before it shows: the settings file's
  // problems, keeping the text in `save` (the caller's resolved path; empty: none), scanning, the layout
  // that comes back, the echo, prediction, the scan cues and the extra keys. The services a platform
  // has (speech, sending, a window that may be resized) are the caller's to add.
  void TakeSettings(const TSettings& settings, const std::string& save);

  // The program is ending: writes the text if a save waits and gives the file's lock back. The text, as
  // UTF-8 with LF line ends.
  std::string FinishText();
  // Set by FinishText when the text could not be written to its file at the end: what to say on
  // standard error (where the text went instead); empty when it was kept or nothing was to be kept.
  std::string KeepFailure;
  // The file the text is saved in: Keep.save, or a file of its own when another running program keeps
  // its text there; empty when nothing is saved.
  const std::string& SavedIn() const;

  // With a zoom asked for, the window may be maximised and resized, down to its size at zoom 1; each
  // size it is left at lays it out again at the largest zoom that size holds, centred (FitZoom). Called
  // before the window shows; without it the window keeps its size, as the zoom made it.
  void AllowResizing();

  void FormActivate(TObject* Sender);
  void FormResize(TObject* Sender);
  void TEXTKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void TEXTKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WORDSKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void WORDSEnter(TObject* Sender);

 private:
  void Build();
  void BindHandlers(TControl* control, const struct ControlDescription& d);
  void EnlargeLetters(TControl* control, const struct ControlDescription& d);
  void LayOut();  // every control and key at the screen's zoom, the whole centred in the window
  std::vector<TControl*> built_;  // the description's controls, in its order
  void ReturnToKeyboard();
  AnsiString StartSaving(struct TextFormat format);  // what to say about where the text goes; often nothing
  void TEXTChange(TObject* Sender);
  void SaveDue(TObject* Sender);
  void ScheduleSave();
  std::unique_ptr<TFileLock> saveLock_;  // held while this program saves to the file
  std::unique_ptr<TTextSaver> saver_;
  std::unique_ptr<TTimer> saveTimer_;

  void StartScanning();

  AnsiString StartLearning();  // what to say about the learnt file; often nothing
  void LearnTyped();           // after a character key typed: the word it ended, if any
  void LearnDue(TObject* Sender);
  void ScheduleLearning();
  std::unique_ptr<TLearnt> learnt_;
  std::unique_ptr<TTimer> learnTimer_;

  void ECommand(KeyRole role);  // an extra command key the window does
  void SpeakSentence();
  void PutTextAside();

  void StartSpeaking();
  void WatchSpeech();
  void SpeechAsked();
  void SpeechDue(TObject* Sender);
  std::unique_ptr<TSpokenEcho> echo_;
  std::unique_ptr<TTimer> speechTimer_;  // looks for what the service has to say while it works

  void StartSending();
  void SendDue(TObject* Sender);
  void ShowTarget();
  std::unique_ptr<TTimer> sendTimer_;  // follows which window is the target
  std::string historyPending_;         // a text the history holds whose send did not go out whole

  std::unique_ptr<Group> keyboard_;
  std::unique_ptr<TWindowScan> scanSurface_;  // while scanning is on, the scanner steps over it
  std::unique_ptr<TScanner> scanner_;
};

extern TForm1* Form1;

// Starts what the window's start-up reads from disk before the window exists: the dictionary loads on
// a second core while Qt starts and the window is built, and FormActivate waits for it where it would
// have loaded it.
void StartLoadingData();

// What LoadText found: the file's encoding and, for UTF-8, the first line that held a character code
// page 1251 lacks (0: none); why the file was not read, if it was not.
struct TextFileRead {
  TTextEncoding encoding = TTextEncoding::Cp1251;
  int unmappedLine = 0;
  TFileRefusal refusal = TFileRefusal::None;
};

// Appends the lines of `path` ("text.txt" in the working folder) to `editor`.
TextFileRead LoadText(TMemo* editor, const std::string& path = "text.txt");
// After LoadText of a kept text: the editor ends as the file does, with or without a last line end.
void KeepLastLineOpen(TMemo* editor, const std::string& path);

// The four lines the statistics label shows after the dictionary is loaded.
AnsiString StatisticsText();

// Where the shipped word list comes from; the statistics label shows it.
extern const char* const DictionarySource;

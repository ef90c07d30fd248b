// Builds the real main window in a temporary working folder holding small data files, activates it
// as the window system would, and drives it through the form's KeyDown / KeyUp or the input door.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Ansi.h"
#include "DictionaryLoad.h"
#include "Group.h"
#include "MButton.h"
#include "Mat.h"
#include "My.h"
#include "QtTestEnvironment.h"
#include "TempDir.h"
#include "Trie.h"

// The two layouts the program ships, as UTF-8.
inline const char* const kTwoLayouts =
    "2\nСтрочные\nПрописные\n11\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя- \n11\nАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n";

class ProgramTest : public ::testing::Test {
 protected:
  struct Files {
    std::optional<std::string> setInf = std::string(kTwoLayouts);  // UTF-8; nullopt: no file
    std::optional<std::string> dictionary = std::string("");
    std::optional<std::string> text = std::string("");
    bool rawSetInf = false;  // write setInf as given bytes instead of converting it
  };

  void SetUp() override {
    ShownErrors().clear();
    Screen->SetPixelsPerInch(120);  // the design resolution: sizes are the description's own
  }

  void TearDown() override {
    Stop();
    Screen->SetPixelsPerInch(0);
    Screen->SetZoom(1);
  }

  // Ends the window of the last Start, so a test can start another.
  void Stop() {
    Application->DestroyForms();  // the window takes its keyboard with it
    Form1 = nullptr;
    workingDir.reset();
  }

  // `beforeShow` sets up the window the way the program's start does, before it is shown.
  void Start(const Files& files, const std::function<void()>& beforeShow = {}) {
    if (files.setInf) dir.Write("set.inf", files.rawSetInf ? *files.setInf : Ansi(*files.setInf));
    if (files.dictionary) dir.Write("dictionary.txt", Ansi(*files.dictionary));
    if (files.text) dir.Write("text.txt", Ansi(*files.text));
    workingDir.emplace(dir.Path());
    ClearDictionary();
    Application->CreateForm(Form1);  // the main form, as the program makes it: Qt's input reaches it
    Form1->Scan = scan;
    if (beforeShow) beforeShow();
    Form1->Show();
    Form1->Activate();
  }
  void Start() { Start(Files{}); }

  void Press(WORD key, TShiftState shift = {}, bool repeat = false) { Form1->KeyDown(key, shift, repeat); }
  void Release(WORD key, TShiftState shift = {}, bool repeat = false) { Form1->KeyUp(key, shift, repeat); }
  void Tap(WORD key) {
    Press(key);
    Release(key);
  }
  void Taps(std::initializer_list<WORD> keys) {
    for (WORD k : keys) Tap(k);
  }

  Mat* Shown() const { return KeyboardGroup->layouts[KeyboardGroup->current]; }
  MButton* FocusedKey() const { return dynamic_cast<MButton*>(Form1->ActiveControl()); }
  // Puts the shown layout's cursor on (row, col) and the focus there, as the program would.
  void MoveCursorTo(int row, int col) {
    Shown()->row = row;
    Shown()->col = col;
    KeyboardGroup->SwitchTo(KeyboardGroup->current);
  }
  // Presses the key captioned `caption` (UTF-8) of the shown layout, moving the cursor there first.
  void Click(const std::string& caption) {
    Mat* m = Shown();
    for (int r = 0; r < m->rows; ++r)
      for (int c = 0; c < m->cols; ++c)
        if (m->keys[r][c] && m->keys[r][c]->Caption() == Ansi(caption)) {
          MoveCursorTo(r, c);
          Tap(VK_RETURN);
          return;
        }
    ADD_FAILURE() << "no key " << caption;
  }
  std::string Text() const { return Utf8(Form1->TEXT->Text()); }
  std::string Selected() const { return Utf8(Form1->TEXT->SelText()); }
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (int i = 0; i < Form1->WORDS->Items()->Count(); ++i) words.push_back(Utf8(Form1->WORDS->Items()->Get(i)));
    return words;
  }

  TempDir dir;
  std::optional<WorkingDir> workingDir;
  TScanSettings scan;  // what the next Start's window scans with: off unless a test says
};

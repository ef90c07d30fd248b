// The reference the whole-keystroke benchmark measures the program against: a window of plain Qt
// widgets with the same controls, sizes and font, doing the same work per key with nothing between Qt
// and the handlers. A letter key inserts its letter into a read-only editor, the word before the caret
// is selected, its first 100 completions come from a sorted array, and a list is refilled.
#pragma once

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

#include "Grid.h"
#include "LayoutFile.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TBareWindow : public QObject {
 public:
  // Builds the window from the layout file's first layout; loads nothing else. With `focusableKeys` the
  // keys take Qt's focus and report themselves focusable, as the program's keys do to a screen reader;
  // the arrows still move the focus through this window's own filter, never Qt's navigation.
  TBareWindow(const LayoutFile& layouts, int pixelsPerInch, bool focusableKeys = false);
  ~TBareWindow() override;

  // What the program reads at start-up, for the keystroke runs: the text and the sorted word array.
  void LoadText(const char* path);
  void LoadWords(const char* path);

  QWidget* Window() const { return window_; }
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  int Scale(int designPixels) const;
  void BuildKeys(const LayoutEntry& layout, int layoutCount);
  void Press(int key);
  void Release(int key);
  void ClickKey();
  void InsertAtCaret(const QString& text);
  void EraseLast();
  void SelectWordAndList();
  void ChooseWord();
  void FocusKey();

  int pixelsPerInch_;
  bool focusableKeys_;
  QWidget* window_;
  QGroupBox* keysFrame_;
  QPlainTextEdit* text_;
  QListWidget* words_;
  QLabel* info_;
  std::optional<LayoutGrid> grid_;   // none when the file has no layout
  std::vector<QPushButton*> keys_;   // by cell
  std::vector<QString> characters_;  // by cell: its letter, or empty
  std::vector<KeyRole> roles_;       // by cell
  int cell_ = 0;                     // the cursor
  std::vector<QString> sorted_;      // lower-case words, sorted, no repeats
};

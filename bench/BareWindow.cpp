/*
 * Builds a window of plain widgets from a window description and one layout, then runs it from key
 * events caught by an application-wide filter. Return acts on the press, and so do Up and Down in
 * the word list, while arrows on the key grid act on the release. Each edit made by key ends in
 * SelectWordAndList, which selects the text before the caret and refills the list; the next erase
 * or word choice works on that selection. Without a layout the grid stays empty, and clicks and
 * arrows do nothing.
 */
#include "BareWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Ansi.h"
#include "CodePage.h"
#include "MyDescription.h"

namespace {
constexpr int kListLimit = 100;
constexpr int kDesignPixelsPerInch = 120;

bool IsWordLetter(QChar c) { return c.isLetter() || c == u'-'; }

AnsiString ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return AnsiString(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the first control of that name. An unknown name gets control 0, so the description must
// hold at least one.
const ControlDescription& Described(const char* name) {
  for (int i = 0; i < MyDescription.controlCount; ++i)
    if (std::string(MyDescription.controls[i].name) == name) return MyDescription.controls[i];
  return MyDescription.controls[0];
}

// A text widget without the focus paints its selection in the Inactive colours; copying the Active
// ones keeps it as visible while a key has the focus.
void KeepSelectionVisible(QWidget* widget) {
  QPalette palette = widget->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  widget->setPalette(palette);
}
}  // namespace

TBareWindow::TBareWindow(const LayoutFile& layouts, int pixelsPerInch, bool focusableKeys)
    : pixelsPerInch_(pixelsPerInch), focusableKeys_(focusableKeys), window_(new QWidget) {
  const WindowDescription& w = MyDescription;
  QFont font("Liberation Sans");
  // The sign is turned because setPixelSize needs a positive number: a height of -20 at 96 pixels
  // per inch becomes 16.
  font.setPixelSize(Scale(-w.fontHeight));
  window_->setFont(font);
  window_->setWindowTitle(QString::fromUtf8(w.caption));
  window_->setFixedSize(Scale(w.clientWidth), Scale(w.clientHeight));
  window_->move(w.left, w.top);
  window_->setAttribute(Qt::WA_KeyboardFocusChange);
  QPalette palette = window_->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(w.color)));
  window_->setPalette(palette);
  window_->setAutoFillBackground(true);

  auto place = [this](QWidget* widget, const char* name) {
    const ControlDescription& d = Described(name);
    widget->setGeometry(Scale(d.left), Scale(d.top), Scale(d.width), Scale(d.height));
    // Keeps clicks and Tab from moving the focus; setFocus() called in code still works, which
    // ClickKey and FocusKey depend on.
    widget->setFocusPolicy(Qt::NoFocus);
  };
  info_ = new QLabel(QStringLiteral("Info"), window_);
  place(info_, "Info");
  keysFrame_ = new QGroupBox(window_);
  place(keysFrame_, "Keys");
  auto* textFrame = new QGroupBox(QString::fromUtf8(Described("PTEXT").caption), window_);
  place(textFrame, "PTEXT");
  text_ = new QPlainTextEdit(textFrame);
  place(text_, "TEXT");
  text_->setReadOnly(true);
  // Has to follow setReadOnly, which sets interaction flags of its own.
  text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
  text_->setUndoRedoEnabled(false);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  KeepSelectionVisible(text_);
  auto* wordsFrame = new QGroupBox(QString::fromUtf8(Described("PWORDS").caption), window_);
  place(wordsFrame, "PWORDS");
  words_ = new QListWidget(wordsFrame);
  place(words_, "WORDS");
  words_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  KeepSelectionVisible(words_);
  auto* task = new QPlainTextEdit(window_);
  place(task, "Task");
  task->setReadOnly(true);
  for (const char* const* line = Described("Task").lines; line && *line; ++line)
    task->appendPlainText(QString::fromUtf8(*line));
  task->setEnabled(false);

  if (!layouts.layouts.empty()) {
    keysFrame_->setTitle(FromAnsi(Ansi("Клавиатура: ") + layouts.names[0]));
    BuildKeys(layouts.layouts[0], static_cast<int>(layouts.layouts.size()));
  }
  qApp->installEventFilter(this);
}

TBareWindow::~TBareWindow() { delete window_; }

// Rounds to the nearest pixel: 13 design pixels at 96 per inch are 13 * 96 / 120 = 10.4, so 10.
int TBareWindow::Scale(int designPixels) const {
  double scaled = designPixels * static_cast<double>(pixelsPerInch_) / kDesignPixelsPerInch;
  return static_cast<int>(std::lround(scaled));
}

// Adds one entry per cell to keys_, characters_ and roles_, so a cell number indexes all three.
// keysFrame_ must already have its final size, since the grid is computed from it.
void TBareWindow::BuildKeys(const LayoutEntry& layout, int layoutCount) {
  const LayoutGrid& grid = grid_.emplace(static_cast<int>(layout.keys.size()), layout.cols, layoutCount, 0,
                                         keysFrame_->width(), keysFrame_->height());
  for (int i = 0; i < grid.Total(); ++i) {
    KeyPlace p = grid.Place(i);
    QString caption;
    if (p.role == KeyRole::Character) caption = FromAnsi(AnsiString(1, layout.keys[i]));
    if (const char* command = CommandCaption(p.role)) caption = QString::fromUtf8(command);
    auto* key = new QPushButton(caption, keysFrame_);  // a switch key is not pressed by the benchmark
    key->setAutoDefault(false);
    key->setFocusPolicy(focusableKeys_ ? Qt::StrongFocus : Qt::NoFocus);
    key->setGeometry(p.left, p.top, p.width, p.height);
    keys_.push_back(key);
    characters_.push_back(p.role == KeyRole::Character ? caption : QString());
    roles_.push_back(p.role);
  }
  FocusKey();
}

void TBareWindow::LoadText(const char* path) {
  text_->setPlainText(FromAnsi(ReadFile(path)));
  QTextCursor end = text_->textCursor();
  end.movePosition(QTextCursor::End);
  text_->setTextCursor(end);
}

// Keeps the leading run of letters and hyphens of each line: "Well-known/A" gives "well-known",
// and a line starting with any other character gives nothing.
void TBareWindow::LoadWords(const char* path) {
  QStringList lines = FromAnsi(ReadFile(path)).split(u'\n');
  sorted_.clear();
  sorted_.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) {
    qsizetype n = 0;
    while (n < line.size() && IsWordLetter(line[n])) ++n;
    if (n > 0) sorted_.push_back(line.left(n).toLower());
  }
  std::sort(sorted_.begin(), sorted_.end());
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
}

bool TBareWindow::eventFilter(QObject* object, QEvent* event) {
  // Qt's native window object gets a key first; it is not a widget, so it is let through and the
  // key is handled once, on reaching the focused widget.
  if (!object->isWidgetType() || static_cast<QWidget*>(object)->window() != window_) return false;
  switch (event->type()) {
    case QEvent::ShortcutOverride: return true;
    case QEvent::KeyPress: Press(static_cast<QKeyEvent*>(event)->key()); return true;
    case QEvent::KeyRelease:
      // Auto-repeat releases are dropped, so a held arrow moves one cell, when it is let go.
      if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Release(static_cast<QKeyEvent*>(event)->key());
      return true;
    default: return false;
  }
}

void TBareWindow::Press(int key) {
  if (words_->hasFocus()) {
    // Clamped at the last row: with 3 rows, Down on row 2 gives min(2, 3) = 2.
    if (key == Qt::Key_Down) words_->setCurrentRow(std::min(words_->count() - 1, words_->currentRow() + 1));
    if (key == Qt::Key_Up) words_->setCurrentRow(std::max(0, words_->currentRow() - 1));
    if (key == Qt::Key_Return) ChooseWord();
    return;
  }
  if (key == Qt::Key_Return) ClickKey();
}

void TBareWindow::Release(int key) {
  if (words_->hasFocus() || !grid_) return;
  const int arrow = key - Qt::Key_Left;  // Qt's arrow codes run Left, Up, Right, Down, as Arrow does
  if (arrow < 0 || arrow >= kArrowCount) return;
  cell_ = grid_->Step(cell_, static_cast<Arrow>(arrow));
  FocusKey();
}

void TBareWindow::FocusKey() {
  if (grid_) keys_[cell_]->setFocus(Qt::TabFocusReason);
}

void TBareWindow::ClickKey() {
  if (!grid_) return;
  const std::size_t index = static_cast<std::size_t>(cell_);
  switch (roles_[index]) {
    case KeyRole::Character: InsertAtCaret(characters_[index]); break;
    case KeyRole::Erase: EraseLast(); break;
    case KeyRole::Words:
      // With nothing to choose from, the focus stays on the key. This case changes no text, so it
      // skips the refresh below.
      if (words_->count() == 0) return;
      words_->setFocus(Qt::TabFocusReason);
      words_->setCurrentRow(0);
      return;
    default: return;
  }
  SelectWordAndList();
}

void TBareWindow::InsertAtCaret(const QString& text) {
  QTextCursor cursor = text_->textCursor();
  // Drops the selection first, or insertText would replace the selected word with the letter.
  cursor.setPosition(cursor.selectionEnd());
  cursor.insertText(text);
  text_->setTextCursor(cursor);
}

void TBareWindow::EraseLast() {
  QTextCursor cursor = text_->textCursor();
  // There is no selection at the start of a paragraph, so nothing is erased there and paragraphs
  // are not joined.
  if (!cursor.hasSelection()) return;
  cursor.setPosition(cursor.selectionEnd());
  cursor.deletePreviousChar();
  text_->setTextCursor(cursor);
}

void TBareWindow::ChooseWord() {
  // The selection is kept here, so the chosen word replaces the typed part. textCursor() is a
  // copy, but Qt moves the editor's own cursor along to the end of the inserted word, where
  // SelectWordAndList starts.
  if (words_->currentItem()) text_->textCursor().insertText(words_->currentItem()->text());
  SelectWordAndList();
  FocusKey();
}

// Walks back from the caret over word letters: in "the cat" with the end at 7, start stops at 4
// and "cat" is selected.
void TBareWindow::SelectWordAndList() {
  QTextCursor cursor = text_->textCursor();
  int end = cursor.selectionEnd();
  int start = end;
  QTextDocument* document = text_->document();
  while (start > 0 && IsWordLetter(document->characterAt(start - 1))) --start;
  // After a non-letter that single character is selected instead, which gives EraseLast something
  // to remove.
  if (start == end && start > 0 && document->characterAt(start - 1) != QChar::ParagraphSeparator) --start;
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  text_->setTextCursor(cursor);

  QString prefix = cursor.selectedText().toLower();
  QStringList listed;
  // In sorted order the words sharing a prefix stand together from lower_bound on, so the loop can
  // stop at the first that does not match.
  if (!prefix.isEmpty() && IsWordLetter(prefix[0]))
    for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), prefix);
         it != sorted_.end() && it->startsWith(prefix) && listed.size() < kListLimit; ++it)
      listed.push_back(*it);
  words_->clear();
  words_->addItems(listed);
}

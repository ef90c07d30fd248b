// The keyboard in the real window: the grid of keys, layout switching, cursor moves, the focus guard and
// what each key does. The layouts file and the grid's rule alone are in layout_file_test.cpp.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include "Grid.h"
#include "ProgramFixture.h"
#include "QtPeers.h"

namespace {

// Counts the times a widget is taken off the screen.
struct HideCount : QObject {
  int count = 0;
  // Returning false lets the event go on to the widget, so counting does not change what happens
  // on the screen.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++count;
    return false;
  }
};

using S = std::vector<std::string>;

// ---- The grid ----

class KeyboardTest : public ProgramTest {};

TEST_F(KeyboardTest, TheDesignFrameGivesTheWorkedGrid) {
  Start();
  Mat* m = KeyboardGroup->layouts[0];
  // The pixel numbers below hold only for this frame size, so a changed design stops the test
  // here.
  ASSERT_EQ(Form1->Keys->Width(), 649);
  ASSERT_EQ(Form1->Keys->Height(), 313);
  EXPECT_EQ(m->rows, 4);
  EXPECT_EQ(m->cols, 11);
  // Cells are (649 - 15) / 11 = 57 wide and 72 high, the first at (10, 17): column 6 starts at 10
  // + 6 * 57 = 352, row 3 at 17 + 3 * 72 = 233. The target is the layout a switch key shows, or -1
  // for other keys.
  struct Cell {
    int row, col;
    const char* caption;
    int left, top, width, height;
    int target;
  };
  const Cell cells[] = {
      {0, 0, "а", 10, 17, 57, 72, -1},        {0, 6, "ё", 352, 17, 57, 72, -1},
      {2, 10, "я", 580, 161, 57, 72, -1},      {3, 0, "-", 10, 233, 57, 72, -1},
      {3, 1, "Пробел", 67, 233, 57, 72, -1},   {3, 2, "Прописные", 124, 233, 57, 72, 1},
      {3, 3, "<-", 181, 233, 57, 72, -1},      {3, 4, "ТЕКСТ", 238, 233, 57, 72, -1},
      {3, 5, "СЛОВА", 295, 233, 57, 72, -1},   {3, 6, "ВЫХОД", 352, 233, 285, 72, -1},
  };
  for (const Cell& c : cells) {
    MButton* key = m->keys[c.row][c.col];
    ASSERT_NE(key, nullptr) << c.caption;
    EXPECT_EQ(Utf8(key->Caption()), c.caption);
    EXPECT_EQ(key->Left(), c.left) << c.caption;
    EXPECT_EQ(key->Top(), c.top) << c.caption;
    EXPECT_EQ(key->Width(), c.width) << c.caption;
    EXPECT_EQ(key->Height(), c.height) << c.caption;
    EXPECT_EQ(key->target, c.target) << c.caption;
    EXPECT_EQ(key->row, c.row);
    EXPECT_EQ(key->col, c.col);
  }
  EXPECT_EQ(m->keys[3][1]->ch, ' ');
  EXPECT_EQ(m->lastKey, m->keys[3][6]);
  // The last key stretches over the rest of its row, 5 * 57 = 285 pixels; the cells it covers hold
  // no key of their own.
  for (int c = 7; c < 11; ++c) EXPECT_EQ(m->keys[3][c], nullptr);
  EXPECT_EQ(Utf8(KeyboardGroup->layouts[1]->keys[3][2]->Caption()), "Строчные");
  EXPECT_EQ(KeyboardGroup->layouts[1]->keys[3][2]->target, 0);
}

TEST_F(KeyboardTest, SmallGridsEndWithTheirSwitchAndCommandKeys) {
  using R = KeyRole;
  // These four close every layout in this order, after its characters and its switch keys.
  const std::vector<R> commands = {R::Erase, R::Text, R::Words, R::Exit};
  auto after = [&](std::vector<R> first) {
    first.insert(first.end(), commands.begin(), commands.end());
    return first;
  };
  // In set.inf the number before each key string is that layout's column count. The last key takes
  // the columns left in its row: with 9 columns and 7 keys it stands in column 6 and is 9 - 6 = 3
  // wide.
  struct Case {
    const char* setInf;
    int layout;
    std::vector<std::string> cells;  // captions in cell order
    std::vector<R> roles;            // in cell order
    int lastWidthInKeys;
    const char* why;
  };
  const Case cases[] = {
      {"1\nО\n4\n\n", 0, {"<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"}, commands, 1,
       "an empty key string, one layout: a full row"},
      {"2\nО\nД\n3\n\n3\n\n", 0, {"Д", "<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"}, after({R::Switch}), 2,
       "empty keys: the switch key comes first"},
      {"1\nО\n10\nаб\n", 0, {"а", "б", "<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"}, after({R::Character, R::Character}), 5,
       "one row wider than the keys"},
      {"3\nР\nС\nТ\n9\nа\n9\nб\n9\nв\n", 1, {"б", "Р", "Т", "<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"},
       after({R::Character, R::Switch, R::Switch}), 3, "the middle of three layouts calls the first and the third"},
      {"2\n<-\nСЛОВА\n9\n-\n9\n-\n", 0, {"-", "СЛОВА", "<-", "ТЕКСТ", "СЛОВА", "ВЫХОД"},
       after({R::Character, R::Switch}), 4, "a layout named like a command key is still a switch key"},
  };
  for (const Case& c : cases) {
    Stop();
    Files files;
    files.setInf = c.setInf;
    Start(files);
    Mat* m = KeyboardGroup->layouts[c.layout];
    std::vector<std::string> got;
    std::vector<R> roles;
    // Goes through the cells row by row and skips the empty ones: with 3 columns, i = 4 is row 1,
    // column 1.
    for (int i = 0; i < m->rows * m->cols; ++i)
      if (MButton* k = m->keys[i / m->cols][i % m->cols]) {
        got.push_back(Utf8(k->Caption()));
        roles.push_back(k->role);
      }
    EXPECT_EQ(got, c.cells) << c.why;
    EXPECT_EQ(roles, c.roles) << c.why;
    // Whole-number division, as in the grid: 634 / 3 gives 211, so a last key two cells wide must
    // be 422, not 423.
    int w = (649 - 15) / m->cols;
    EXPECT_EQ(m->lastKey->Width(), c.lastWidthInKeys * w) << c.why;
  }
}

// ---- Layout switching ----

int VisibleLayouts() {
  int shown = 0;
  for (Mat* m : KeyboardGroup->layouts) {
    // A key that is visible but disabled, or the reverse, clears both flags, as does a layout with
    // some keys shown and some hidden; either fails the check below.
    bool all = true, none = true;
    for (auto& row : m->keys)
      for (MButton* k : row)
        if (k) {
          all = all && k->Visible() && k->Enabled();
          none = none && !k->Visible() && !k->Enabled();
        }
    EXPECT_TRUE(all || none) << "a layout is shown or hidden whole";
    shown += all ? 1 : 0;
  }
  return shown;
}

TEST_F(KeyboardTest, StartUpShowsTheFirstLayoutWithTheFocusOnItsFirstKey) {
  Start();
  EXPECT_EQ(KeyboardGroup->current, 0);
  EXPECT_EQ(VisibleLayouts(), 1);
  EXPECT_EQ(FocusedKey(), KeyboardGroup->layouts[0]->keys[0][0]);
  EXPECT_EQ(Utf8(Form1->Keys->Caption()), "Клавиатура: Строчные");
  // While moving is false the guard holds the focus on the cursor's key; true lets the focus go
  // elsewhere.
  EXPECT_FALSE(Shown()->moving) << "the guard is armed after start-up";
}

TEST_F(KeyboardTest, SwitchKeysKeepEachLayoutsCursor) {
  Start();
  Click("Прописные");
  EXPECT_TRUE(ShownErrors().empty()) << "switching from a focused switch key raises no error";
  EXPECT_EQ(KeyboardGroup->current, 1);
  EXPECT_EQ(VisibleLayouts(), 1);
  EXPECT_EQ(FocusedKey(), Shown()->keys[0][0]) << "layout 1's cursor starts at (0, 0)";
  EXPECT_EQ(Utf8(Form1->Keys->Caption()), "Клавиатура: Прописные");
  // The hidden layout must not pull the focus back from the one now shown.
  EXPECT_TRUE(KeyboardGroup->layouts[0]->moving) << "a hidden layout's guard is off";
  Click("Строчные");
  EXPECT_EQ(KeyboardGroup->current, 0);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "Прописные") << "back on the switch key that was pressed";
  EXPECT_EQ(VisibleLayouts(), 1);
  // The filter watches the frame around the keys, since hiding and reshowing the frame would
  // flicker even if the same keys came back.
  QWidget* frame = static_cast<TQtPeer&>(Form1->Keys->Peer()).Widget();
  HideCount hides;
  frame->installEventFilter(&hides);
  // Layout 0 is already current, so this takes the path where the layout shown and the layout
  // hidden are the same.
  KeyboardGroup->SwitchTo(0);
  frame->removeEventFilter(&hides);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "Прописные") << "showing the current layout again keeps its cursor";
  EXPECT_EQ(VisibleLayouts(), 1);
  EXPECT_EQ(hides.count, 0) << "shown again over itself, the layout leaves its frame on the screen";
  EXPECT_TRUE(frame->isVisible());
}

// ---- Cursor moves ----

// Return to the letters: a mark and then the blank on the figures layout bring back the layout it was
// reached from; a digit, an erase or the setting off leave the figures shown.
TEST_F(KeyboardTest, AMarkAndTheSpaceReturnToTheLetters) {
  // In shown, 0 is the small letters, 1 the capitals and 2 the figures. The mark must still be
  // there when the space comes: erasing it cancels the return, and a digit in between never starts
  // one.
  struct Case {
    bool on;
    std::vector<std::string> clicks;
    std::string text;
    int shown;
    const char* why;
  } const cases[] = {
      {true, {"Цифры", ",", "Пробел"}, ", ", 0, "a comma and the space: back to the small letters"},
      {true, {"Прописные", "Цифры", "?", "Пробел"}, "? ", 1, "back to the capitals, where it was reached from"},
      {true, {"Цифры", ",", ".", "Пробел"}, ",. ", 0, "marks in a row, then the space"},
      {true, {"Цифры", "1", "Пробел"}, "1 ", 2, "a digit: the figures stay"},
      {true, {"Цифры", ",", "<-", "Пробел"}, " ", 2, "the mark erased: the figures stay"},
      {true, {"Цифры", "Пробел", ",", "1"}, " ,1", 2, "a mark not followed by the space"},
      {true, {",", "Пробел"}, ", ", 0, "a mark on a layout with letters: nothing to return from"},
      {false, {"Цифры", ",", "Пробел"}, ", ", 2, "off: as always"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Start(Files{.setInf = std::string("3\nСтрочные\nПрописные\nЦифры\n6\nаб, \n6\nАБ \n6\n1,.? \n")},
          [&] {});
    KeyboardGroup->returnToLetters = c.on;
    for (const std::string& key : c.clicks) Click(key);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(KeyboardGroup->current, c.shown);
    Stop();
  }
  // One letter, Cyrillic or Latin, is enough to make a layout no figures layout; an empty key
  // string has none and so counts as figures.
  for (auto [keys, figures] : {std::pair{"1,.? ", true}, {"аб, ", false}, {"Ёё", false}, {"abc", false}, {"", true}})
    EXPECT_EQ(IsFiguresLayout(Ansi(keys)), figures) << keys;
}

TEST_F(KeyboardTest, ArrowsMoveTheCursorAndTheFocusByTheGridsRule) {
  Start();
  Mat* m = Shown();
  // Tries each arrow from each cell. The wanted place comes from the grid's own Step, so this
  // checks that the window follows the rule, not the rule itself.
  for (int cell = 0; cell < m->grid.Total(); ++cell)
    for (int a = 0; a < kArrowCount; ++a) {
      const KeyPlace from = m->grid.Place(cell);
      const KeyPlace want = m->grid.Place(m->grid.Step(cell, static_cast<Arrow>(a)));
      MoveCursorTo(from.row, from.col);
      // Relies on Arrow being numbered in the order of the key codes that follow VK_LEFT;
      // reordering the enum would send the wrong arrow.
      Tap(static_cast<WORD>(VK_LEFT + a));
      ASSERT_EQ(FocusedKey(), m->keys[want.row][want.col]) << "from cell " << cell << ", arrow " << a;
      ASSERT_EQ(m->row * m->cols + m->col, want.row * m->cols + want.col) << "from cell " << cell << ", arrow " << a;
      ASSERT_FALSE(m->moving);
    }
}

TEST_F(KeyboardTest, TheCursorRemembersOnlyItsCell) {
  Start();
  MoveCursorTo(2, 9);
  // Cell (3, 9) lies under the wide exit key, which stands in column 6. The cursor takes that
  // column and forgets 9, so Up leads to (2, 6).
  Tap(VK_DOWN);  // into an empty cell: onto the last key, column 6
  Tap(VK_UP);
  EXPECT_EQ(Shown()->row, 2);
  EXPECT_EQ(Shown()->col, 6) << "the next move leaves from the last key's column";
}

TEST_F(KeyboardTest, OtherKeysLeaveTheCursor) {
  Start();
  MoveCursorTo(1, 1);
  // 36 and 41 are the codes just outside the arrows' 37 to 40, to catch a range check that is off
  // by one. Releases suffice, as the cursor moves on release.
  for (WORD key : {WORD(VK_TAB), WORD(VK_SPACE), WORD('A'), WORD(VK_HOME), WORD(36), WORD(41)}) {
    Release(key);
    EXPECT_EQ(FocusedKey(), Shown()->keys[1][1]) << key;
  }
}

// ---- The guard ----

TEST_F(KeyboardTest, HeldArrowMovesOneCellAtTheRelease) {
  Start();
  MoveCursorTo(0, 0);
  Press(VK_RIGHT);
  for (int i = 0; i < 5; ++i) {
    // A held key arrives as pairs of release and press marked as repeats. Only the final release,
    // without the mark, may move the cursor.
    Release(VK_RIGHT, {}, true);
    Press(VK_RIGHT, {}, true);
  }
  EXPECT_EQ(FocusedKey(), Shown()->keys[0][0]) << "the platform's own arrow moves are undone";
  Release(VK_RIGHT);
  EXPECT_EQ(FocusedKey(), Shown()->keys[0][1]);
}

TEST_F(KeyboardTest, TabAndPointerCannotTakeTheFocusAway) {
  Start();
  MoveCursorTo(1, 2);
  MButton* key = Shown()->keys[1][2];
  Press(VK_TAB);
  Release(VK_TAB);
  EXPECT_EQ(FocusedKey(), key);
  // Shift+Tab walks the focus the other way, so it needs its own check.
  Press(VK_TAB, {.shift = true});
  EXPECT_EQ(FocusedKey(), key);
  Form1->PointerDown(Shown()->keys[0][5]);
  Form1->PointerUp(Shown()->keys[0][5]);
  Form1->PointerDown(Form1->WORDS);
  Form1->PointerDown(Form1->TEXT);
  EXPECT_EQ(FocusedKey(), key);
  EXPECT_EQ(Form1->TEXT->Text(), "") << "the pointer pressed no key";
  EXPECT_TRUE(ShownErrors().empty());
}

TEST_F(KeyboardTest, AfterLeavingTheKeyboardTheGuardIsOffUntilTheNextMove) {
  Files files;
  // With no text, nothing is selected and the list shows the dictionary's first words, so this one
  // word gives Tab a filled list to stop at.
  files.dictionary = "мама";
  Start(files);
  Click("ТЕКСТ");
  EXPECT_EQ(Form1->ActiveControl(), Form1->TEXT);
  EXPECT_TRUE(Shown()->moving);
  // Tab from the list lands on a key by the platform's own means; it is not guarded...
  Press(VK_TAB);
  EXPECT_EQ(Form1->ActiveControl(), Form1->WORDS);
  Press(VK_TAB);
  MButton* landed = FocusedKey();
  ASSERT_NE(landed, nullptr);
  Press(VK_RIGHT);
  EXPECT_NE(FocusedKey(), landed) << "an arrow press moves the focus freely";
  // ...and the release moves the cursor from the layout's own cell, arming the guard again.
  int row = Shown()->row, col = Shown()->col;
  Release(VK_RIGHT);
  EXPECT_EQ(FocusedKey(), Shown()->keys[row][col + 1]);
  EXPECT_FALSE(Shown()->moving);
}

// ---- Key actions ----

TEST_F(KeyboardTest, TypingErasingAndTheSelectionThatFollows) {
  Files files;
  files.dictionary = "мама\nмамонт\nмыла\n";
  Start(files);
  // Each letter goes in after the selection and not over it: "м" is selected when "а" arrives, and
  // the text still grows to "ма".
  Click("м");
  Click("а");
  Click("м");
  EXPECT_EQ(Text(), "мам");
  EXPECT_EQ(Selected(), "мам");
  EXPECT_EQ(Words(), (S{"мама", "мамонт"}));
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "м") << "typing leaves the focus on the key";
  EXPECT_FALSE(Shown()->moving) << "and the guard armed";
  Click("а");
  EXPECT_EQ(Selected(), "мама") << "a fourth letter: the four are selected";
  // The space is no letter, so it is selected alone and no word can begin with it.
  Click("Пробел");
  EXPECT_EQ(Text(), "мама ");
  EXPECT_EQ(Selected(), " ");
  EXPECT_TRUE(Words().empty());
  Click("а");
  Click("<-");
  EXPECT_EQ(Text(), "мама ");
  EXPECT_EQ(Selected(), " ") << "erasing a one-letter word after a space leaves the space selected";
  // Erasing takes the one character before the caret, never the whole selection, which is why the
  // four selected letters below need four clicks.
  Click("<-");
  EXPECT_EQ(Text(), "мама");
  EXPECT_EQ(Selected(), "мама");
  for (int i = 0; i < 4; ++i) Click("<-");
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Words().size(), 3u) << "at the very start the list holds the first words of the dictionary";
  // The caret is at 0, with nothing before it to remove.
  Click("<-");
  EXPECT_EQ(Text(), "") << "erasing with nothing selected changes nothing";
}

TEST_F(KeyboardTest, CharacterKeyWithNothingSelectedInsertsAtTheCaret) {
  Files files;
  files.text = "ab";
  Start(files);
  // Start-up leaves the caret at the end with no word selected, the case this test is about; a
  // selection here would make it test something else.
  ASSERT_EQ(Form1->TEXT->SelLength(), 0);
  Click("я");
  // Loading ends each line of the file with a line break, even the last, so the letter lands on a
  // new line.
  EXPECT_EQ(Text(), "ab\r\nя");
}

TEST_F(KeyboardTest, HoldingEnterTypesOncePerRepeat) {
  Start();
  MoveCursorTo(0, 0);
  Press(VK_RETURN);
  // Enter acts on the press, unlike the arrows: one press and two repeats give three letters, and
  // the release adds none.
  Press(VK_RETURN, {}, true);
  Press(VK_RETURN, {}, true);
  Release(VK_RETURN);
  EXPECT_EQ(Text(), "ааа");
}

TEST_F(KeyboardTest, WordsKeyWithAnEmptyListDoesNothing) {
  Start();
  // Selecting a space empties the list, which sets up the case.
  Click("Пробел");
  ASSERT_TRUE(Words().empty());
  Click("СЛОВА");
  MButton* key = FocusedKey();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(Utf8(key->Caption()), "СЛОВА");
  // The key must leave the guard armed when it has nowhere to go, or the focus could drift off the
  // keyboard.
  EXPECT_FALSE(Shown()->moving);
  Tap(VK_LEFT);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "ТЕКСТ") << "the arrows go on moving over the keyboard";
}

TEST_F(KeyboardTest, ExitKeyClosesTheWindow) {
  Start();
  ASSERT_TRUE(Form1->Visible());
  Click("ВЫХОД");
  // Closing hides the form but does not destroy it, so it can still be asked here.
  EXPECT_FALSE(Form1->Visible());
}

}  // namespace

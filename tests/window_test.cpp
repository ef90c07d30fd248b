// The main window: its layout, the start-up sequence, the initial text, the current word and the
// editor's and word list's handlers.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "Alphabet.h"
#include "CurrentWord.h"
#include "Grabs.h"
#include "ProgramFixture.h"
#include "Widgets.h"
#include "Zoom.h"

namespace {

using S = std::vector<std::string>;

// Drives the whole program through its window and checks what the user would see: captions,
// places, text, selection, word list and focus. Most tests fill a Files with the layouts,
// dictionary and text the program is to find, call Start, press keys with Click, Tap, Press and
// Release, then read the result through helpers such as Text, Selected and Words. Form1,
// KeyboardGroup and Screen are shared by the whole program, so a test that starts it several times
// calls Stop in between. ZoomTest needs no running program and works out sizes from a bare form.
class WindowTest : public ProgramTest {};

// The window's title names the shipped set it was started with, from the set's own layouts file.
TEST_F(WindowTest, TheTitleNamesASetThatNamesItself) {
  struct Case {
    const char* set;
    const char* title;
  } const cases[] = {
      {"/data/set.inf", "Набор текста пятью клавишами"},
      {"/data/fast/set.inf", "Набор текста пятью клавишами — быстрый набор"},
      {"/data/scan/set.inf", "Набор текста пятью клавишами — одной кнопкой"},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::string(FIVEKEYS_SOURCE_DIR) + c.set, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open reads as an empty string, so this tells a wrong path from a
    // wrong title.
    ASSERT_FALSE(bytes.empty()) << c.set;
    Start(Files{.setInf = bytes, .rawSetInf = true});
    EXPECT_EQ(Utf8(Form1->Caption()), c.title) << c.set;
    EXPECT_EQ(KeyboardGroup->error, "") << c.set;
    EXPECT_EQ(KeyboardGroup->count, 3) << c.set;
    Stop();
  }
}

TEST_F(WindowTest, ControlsStandWhereTheDescriptionPutsThem) {
  Start();
  EXPECT_EQ(Utf8(Form1->Caption()), "Набор текста пятью клавишами");
  EXPECT_EQ(Form1->ClientWidth(), 848);
  EXPECT_EQ(Form1->ClientHeight(), 560);
  EXPECT_EQ(Form1->Left(), 247);
  EXPECT_EQ(Form1->Top(), 145);
  EXPECT_EQ(Form1->BorderStyle(), TBorderStyle::bsSingle);
  struct Place {
    TControl* control;
    TControl* parent;
    int left, top, width, height;
    const char* caption;
  };
  // Places are relative to the parent, not to the window. TEXT, for example, starts 8 into its
  // frame and is 633 wide, which leaves 8 free on the right of the frame's 649.
  const Place places[] = {
      {Form1->Keys, Form1, 8, 160, 649, 313, "Клавиатура: Строчные"},
      {Form1->PTEXT, Form1, 8, 8, 649, 153, "Текст"},
      {Form1->TEXT, Form1->PTEXT, 8, 16, 633, 129, ""},
      {Form1->PWORDS, Form1, 664, 8, 177, 465, "Слова"},
      {Form1->WORDS, Form1->PWORDS, 8, 16, 161, 441, ""},
      {Form1->Task, Form1, 8, 480, 649, 73, ""},
  };
  for (const Place& p : places) {
    EXPECT_EQ(p.control->Parent(), p.parent);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    EXPECT_EQ(p.control->Width(), p.width);
    EXPECT_EQ(p.control->Height(), p.height);
    EXPECT_EQ(Utf8(p.control->Caption()), p.caption);
  }
  // Only the label's place is checked, because its size depends on its caption.
  EXPECT_EQ(Form1->Info->Left(), 664);
  EXPECT_EQ(Form1->Info->Top(), 480);
  // Tab order among the window's own controls: the frames, then the assignment.
  const auto& order = Form1->Controls();
  auto at = [&](TControl* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  EXPECT_LT(at(Form1->Keys), at(Form1->PTEXT));
  EXPECT_LT(at(Form1->PTEXT), at(Form1->PWORDS));
  EXPECT_LT(at(Form1->PWORDS), at(Form1->Task));
  EXPECT_TRUE(Form1->TEXT->ReadOnly());
  EXPECT_FALSE(Form1->TEXT->HideSelection());
  EXPECT_FALSE(Form1->TEXT->TabStop());
  EXPECT_EQ(Form1->TEXT->ScrollBars(), TScrollStyle::ssVertical);
  EXPECT_TRUE(Form1->WORDS->TabStop());
  EXPECT_EQ(Form1->WORDS->ItemHeight(), 16);
  EXPECT_FALSE(Form1->Task->Enabled());
  EXPECT_TRUE(Form1->Task->ReadOnly());
  EXPECT_EQ(Utf8(Form1->Task->Lines()->Get(0)), "Задание:");
  EXPECT_EQ(Utf8(Form1->Task->Lines()->Get(3)),
            "3. Предусмотреть быстрый набор текста с использованием встроенного словаря");
  EXPECT_FALSE(Form1->Keys->ParentFont());
  // A negative height measures the letters themselves, without the spacing above them.
  EXPECT_EQ(Form1->Keys->Font().Height, -13);
}

TEST_F(WindowTest, DesignSizesScaleWithTheScreen) {
  // The layout is designed at 120 dots per inch, so 96 scales it by 0.8: 848 becomes 678.4 and is
  // cut to 678, 649 becomes 519, and a font height of -13 becomes -10.
  Screen->SetPixelsPerInch(96);
  Start();
  EXPECT_EQ(Form1->ClientWidth(), 678);
  EXPECT_EQ(Form1->Keys->Width(), 519);
  EXPECT_EQ(Form1->Font().Height, -10);
  // The key's width comes from the scaled frame, (519 - 15) / 11 = 45 in whole numbers, and not
  // from scaling a finished key.
  EXPECT_EQ(Shown()->keys[0][0]->Width(), (519 - 15) / 11) << "keys size themselves from the scaled frame";
}

TEST_F(WindowTest, StartUpFillsTheWindowOnce) {
  Files files;
  files.dictionary = "да\n";
  files.text = "раз\n\nдва";
  Start(files);
  // The tree for "да" has three nodes: the root, д and а.
  EXPECT_EQ(Utf8(Form1->Info->Caption()),
            "Вершин в дереве: 3;\nСлов в словаре: 1;\nСловарь:\n\"" + std::string(DictionarySource) + "\"");
  EXPECT_EQ(Text(), "раз\r\n\r\nдва\r\n");
  EXPECT_EQ(Form1->TEXT->SelStart(), static_cast<int>(Form1->TEXT->Text().size()));
  EXPECT_EQ(Form1->TEXT->SelLength(), 0);
  EXPECT_TRUE(Words().empty());
  EXPECT_EQ(Form1->WORDS->ItemIndex(), -1);
  EXPECT_EQ(FocusedKey(), KeyboardGroup->layouts[0]->keys[0][0]) << "the keyboard's first key, not the list";
  EXPECT_TRUE(ShownErrors().empty());

  Group* group = KeyboardGroup;
  // Activation can happen many times in one run, so the start-up work must be done only on the
  // first.
  Form1->Activate();  // back from another program, a minimised window, an error box
  EXPECT_EQ(KeyboardGroup, group) << "no second keyboard";
  EXPECT_EQ(Text(), "раз\r\n\r\nдва\r\n") << "the text is not appended again";
}

TEST_F(WindowTest, InitialTextFollowsTheTextModeRules) {
  struct Case {
    std::optional<std::string> file;
    std::string text;
    const char* why;
  };
  // The zero byte case gives its length, 14, because a plain literal would end at the zero: 4
  // bytes for аб, 1 for the zero, 4 for вг, 1 for the line feed and 4 for де. The rest of the cut
  // line, вг, is dropped, and the next line is read as usual.
  const Case cases[] = {
      {std::nullopt, "", "a missing file leaves the editor empty"},
      {"", "", "an empty file too"},
      {"раз\r\nдва\r\n", "раз\r\nдва\r\n", "CR LF reads like LF"},
      {std::string("аб\0вг\nде", 14), "аб\r\nде\r\n", "a zero byte ends its line"},
  };
  for (const Case& c : cases) {
    Stop();
    Files files;
    files.text = c.file;
    Start(files);
    EXPECT_EQ(Text(), c.text) << c.why;
    EXPECT_TRUE(ShownErrors().empty()) << c.why;
  }
}

TEST_F(WindowTest, AVeryLongTextLineStaysWhole) {
  Files files;
  files.text = std::string(150000, 'x') + "\nend";
  Start(files);
  // Reading in pieces of a fixed size would show up here as more than two lines.
  EXPECT_EQ(Form1->TEXT->Lines()->Count(), 2);
  EXPECT_EQ(Form1->TEXT->Lines()->Get(0).size(), 150000u);
}

TEST_F(WindowTest, EmptyDictionaryCountsTheRootAlone) {
  Files files;
  files.dictionary = std::nullopt;
  Start(files);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // caption begins with these lines. The dictionary's path after them is left out.
  EXPECT_EQ(Utf8(Form1->Info->Caption()).rfind("Вершин в дереве: 1;\nСлов в словаре: 0;\n", 0), 0u);
}

// ---- The current word ----

TEST_F(WindowTest, CurrentWordIsTheRunOfLettersBeforeTheCaret) {
  Files files;
  files.dictionary = "мыла\nмылась\nкто-то\nМосква\n";
  Start(files);
  struct Case {
    std::string text;
    int selStart, selLength;  // in characters of `text` (UTF-8 shown, one byte each in the editor)
    std::string selected;
    S words;
    const char* why;
  };
  // In the last case the old selection runs from 2 to 2 + 5 = 7. The letters before 7 go back to
  // the space at 4, so "мы" is selected, and the list holds the words that begin with it. The
  // empty prefix lists the whole dictionary, sorted without regard to case.
  const Case cases[] = {
      {"мама мыла", 9, 0, "мыла", {"мыла", "мылась"}, "the word before the caret"},
      {"мама ", 5, 0, " ", {}, "a space alone"},
      {"мама", 0, 0, "", {"кто-то", "Москва", "мыла", "мылась"}, "the very start: the empty prefix"},
      {"кто-то", 6, 0, "кто-то", {"кто-то"}, "the hyphen is a letter"},
      {"Москва", 6, 0, "Москва", {"Москва"}, "letters of either case"},
      {"мылараму", 4, 0, "мыла", {"мыла", "мылась"}, "letters after the caret do not count"},
      {"мамаQ", 5, 0, "Q", {}, "a Latin letter is selected alone"},
      {"мама7", 5, 0, "7", {}, "a digit too"},
      {"мама\r\nмыла", 6, 0, "\n", {}, "at a line's start the LF alone"},
      {"мама мыла раму", 2, 5, "мы", {"мыла", "мылась"}, "the caret is the old selection's end"},
  };
  for (const Case& c : cases) {
    AnsiString text = Ansi(c.text);
    Form1->TEXT->SetText(text);
    Form1->TEXT->SetSelStart(c.selStart);
    Form1->TEXT->SetSelLength(c.selLength);
    // Called directly rather than through a key press, so no case depends on which control has the
    // focus.
    SelectCurrentWord(Form1->TEXT, Form1->WORDS);
    EXPECT_EQ(Selected(), c.selected) << c.why;
    // For "мама мыла" the caret at 9 becomes a selection from 5 with length 4, and 5 + 4 is 9
    // again. If the end moved, the next arrow would start from the wrong place.
    EXPECT_EQ(Form1->TEXT->SelStart() + Form1->TEXT->SelLength(), c.selStart + c.selLength)
        << c.why << ": the caret stays where it was";
    EXPECT_EQ(Words(), c.words) << c.why;
  }
}

TEST_F(WindowTest, InTheEditorArrowsMoveTheCaretAndEnterReturns) {
  Files files;
  files.dictionary = "мама\nмыла\n";
  files.text = "мама мыла";
  Start(files);
  Click("ТЕКСТ");
  ASSERT_EQ(Form1->ActiveControl(), Form1->TEXT);
  // The caret is at the start of the empty last line: Up goes to the first line.
  Tap(VK_UP);
  // End puts the caret at 9, after мыла. Left then goes to 8, which selects мыл, three more reach
  // 5, just after the space, and one more reaches 4, the end of мама. Each step counts from the
  // selection's end, not from its start.
  Tap(VK_END);
  EXPECT_EQ(Selected(), "мыла");
  EXPECT_EQ(Words(), (S{"мыла"}));
  Tap(VK_LEFT);
  EXPECT_EQ(Selected(), "мыл");
  for (int i = 0; i < 3; ++i) Tap(VK_LEFT);
  EXPECT_EQ(Selected(), " ");
  Tap(VK_LEFT);
  EXPECT_EQ(Selected(), "мама");
  // Press and Release are separate here because the press moves the focus: the release then
  // arrives at a keyboard key that never saw the press, and it must not count as a click on ТЕКСТ.
  Press(VK_RETURN);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "ТЕКСТ") << "back on the key at the cursor";
  EXPECT_FALSE(Shown()->moving);
  Release(VK_RETURN);
  EXPECT_EQ(Selected(), "мама") << "the release on the key selects nothing new";
  EXPECT_EQ(Text(), "мама мыла\r\n") << "Enter inserts nothing";
}

TEST_F(WindowTest, ChoosingAWordReplacesTheCurrentWord) {
  Files files;
  files.dictionary = "при\nпривал\nпривет\nприз\n";
  Start(files);
  for (const char* letter : {"п", "р", "и"}) Click(letter);
  EXPECT_EQ(Words(), (S{"при", "привал", "привет", "приз"}));
  Click("СЛОВА");
  EXPECT_EQ(Form1->ActiveControl(), Form1->WORDS);
  EXPECT_TRUE(Shown()->moving) << "the guard is off while the list has the focus";
  EXPECT_EQ(Form1->WORDS->ItemIndex(), 0) << "entering the list selects its first item";
  // From item 0, при, two steps down reach item 2, привет.
  Tap(VK_DOWN);
  Tap(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(Text(), "привет");
  EXPECT_EQ(Selected(), "привет");
  // The inserted word becomes the current word, so the list is made again for the longer prefix
  // and only привет is left.
  EXPECT_EQ(Words(), (S{"привет"}));
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "СЛОВА");
  EXPECT_FALSE(Shown()->moving);

  // In the capitals layout the chosen word is typed in capitals.
  Click("Пробел");
  Click("Прописные");
  for (const char* letter : {"П", "Р", "И"}) Click(letter);
  Click("СЛОВА");
  Tap(VK_DOWN);
  Tap(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(Text(), "привет ПРИВЕТ");
  // Layouts count from 0, so 1 is the capitals. Choosing a word must not switch back to the first
  // layout.
  EXPECT_EQ(KeyboardGroup->current, 1);
}

TEST_F(WindowTest, EnteringTheListKeepsASelectedItem) {
  Files files;
  files.dictionary = "а\nб\nв\n";
  Start(files);
  Click("ТЕКСТ");
  Tap(VK_LEFT);  // the caret at the very start: the whole dictionary is listed
  Form1->WORDS->SetItemIndex(2);
  Press(VK_TAB);
  EXPECT_EQ(Form1->ActiveControl(), Form1->WORDS);
  // The first item is chosen on entry only when nothing is selected yet; an existing choice must
  // survive the change of focus.
  EXPECT_EQ(Form1->WORDS->ItemIndex(), 2);
}

TEST_F(WindowTest, EnterInAnEmptyListShowsTheIndexErrorAndChangesNothing) {
  Files files;
  files.text = "мама ";
  Start(files);
  Click("ТЕКСТ");
  Tap(VK_UP);
  Tap(VK_END);  // a space before the caret: the list is empty
  ASSERT_TRUE(Words().empty());
  Press(VK_TAB);
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  std::string before = Text();
  // An empty list has no first item to select on entry, so the index is still -1 and Enter asks
  // for item -1. The error must leave both the text and the focus as they were.
  Press(VK_RETURN);
  EXPECT_EQ(ShownErrors(), (S{"fivekeys: List index out of bounds (-1)"}));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Form1->ActiveControl(), Form1->WORDS);
}

TEST_F(WindowTest, WithoutAKeyboardEnterLeavesTheFocusWhereItIs) {
  Files files;
  // Zero layouts is a valid file, which leaves no current layout (-1) and no key to take the
  // focus.
  files.setInf = "0\n";
  files.dictionary = "мама\n";
  files.text = "ма";
  Start(files);
  EXPECT_EQ(KeyboardGroup->current, -1);
  EXPECT_EQ(Utf8(Form1->Keys->Caption()), "Раскладка");
  EXPECT_EQ(Form1->ActiveControl(), Form1->WORDS) << "with no keys the list is the first tab stop";
  EXPECT_TRUE(ShownErrors().empty()) << "no layouts is not an error";
  Press(VK_RETURN);  // an empty list: the index error, as ever
  // The list's index error is expected and thrown away here, so that the last check sees only what
  // Enter in the editor does.
  ShownErrors().clear();
  Form1->TEXT->SetFocus();
  Tap(VK_UP);
  Tap(VK_END);
  // In the editor Enter normally returns to the key at the cursor. With no keys there is nowhere
  // to go, so the focus and the selected word must stay.
  Press(VK_RETURN);
  EXPECT_EQ(Form1->ActiveControl(), Form1->TEXT);
  EXPECT_EQ(Selected(), "ма");
  EXPECT_TRUE(ShownErrors().empty());
}

TEST_F(WindowTest, ABadLayoutsFileIsReportedOnceAfterStartUp) {
  Files files;
  files.setInf = "2\nА\nБ\n11\nабв\nстолбцы\nгде\n";
  files.dictionary = "да\n";
  files.text = "текст";
  Start(files);
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("set.inf, строка 6"), std::string::npos) << ShownErrors()[0];
  EXPECT_EQ(KeyboardGroup->count, 1) << "the whole first layout is kept";
  // The letters а, б and в take columns 0 to 2, so with no switch key the erase key comes next, in
  // column 3.
  EXPECT_EQ(Shown()->keys[0][3]->Caption(), Ansi("<-")) << "with one layout there is no switch key";
  EXPECT_EQ(Text(), "текст\r\n") << "start-up went on";
  EXPECT_EQ(Utf8(Form1->Info->Caption()).rfind("Вершин в дереве: 3;", 0), 0u);
}

TEST_F(WindowTest, AMissingLayoutsFileIsReported) {
  Files files;
  files.setInf = std::nullopt;
  Start(files);
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("set.inf: файла нет"), std::string::npos) << ShownErrors()[0];
  // The same empty keyboard as a file that says 0 layouts, but here with an error shown.
  EXPECT_EQ(KeyboardGroup->count, 0);
}

// Fit: the largest zoom whose window the room holds, every side as laid out, from 1 to the most.
TEST(ZoomTest, FitIsTheLargestZoomTheRoomHolds) {
  // The window is 848 by 560 at 120 dots per inch. For 1272 by 985 the width allows 1272 / 848 *
  // 120 = 180 dots and the height 211, so the smaller wins, and 180 / 96 is a zoom of 1.875. For
  // 1912 by 1045 the height allows 224 dots: 560 * 224 / 120 is 1045.3, which still fits as 1045.
  struct Case {
    int width, height, ppi;
    double want;
    const char* why;
  } const cases[] = {
      {678, 448, 96, 1, "the window at 96 dpi exactly: no larger"},
      {600, 400, 96, 1, "a room smaller than the window: as today, never smaller"},
      {1272, 985, 96, 1.875, "a 1280x1024 screen: its width sets the zoom"},
      {1912, 1045, 96, 224.0 / 96, "a 1920x1080 screen: its height does"},
      {1272, 985, 120, 180.0 / 120, "a finer screen needs less zoom for the same room"},
      {8000, 8000, 96, kMaxZoom, "a vast room: the most there is"},
  };
  for (const Case& c : cases) {
    double zoom = FitZoom(c.width, c.height, c.ppi);
    EXPECT_DOUBLE_EQ(zoom, c.want) << c.why;
    TForm form;
    form.SetPixelsPerInch(120);
    Screen->SetPixelsPerInch(c.ppi);
    Screen->SetZoom(zoom);
    // A zoom of 1 is also the answer for a room too small for the window, where these bounds
    // cannot hold.
    if (zoom > 1) {
      EXPECT_LE(form.Scale(848), c.width) << c.why;
      EXPECT_LE(form.Scale(560), c.height) << c.why;
      // Adding 1 / ppi to the zoom raises the dots per inch by exactly one, the smallest step
      // there is. From 224 to 225 the height becomes 1050 and no longer fits in 1045. At the
      // greatest zoom the room may still have space, so the check is skipped there.
      Screen->SetZoom(zoom + 1.0 / c.ppi);
      if (zoom < kMaxZoom) {
        EXPECT_TRUE(form.Scale(848) > c.width || form.Scale(560) > c.height) << c.why << ": one dot more";
      }
    }
  }
  // Screen outlives this test, so the zoom and the dots per inch must not stay as the last case
  // set them.
  Screen->SetZoom(1);
  Screen->SetPixelsPerInch(0);
  EXPECT_EQ(LetterZoom(1), 1) << "no zoom, today's letters";
  // Letters grow faster than the layout: a zoom of 1.875 must give them at least 3, while at 1 the
  // two are equal.
  EXPECT_GE(LetterZoom(FitZoom(1272, 985, 96)), 3) << "a screen's width away, three times as tall";
}

// What the window looks like, control by control in the order of its tree: bounds, with the window's
// own controls shifted back by the margin the layout was centred in, and font heights.
struct Look {
  // Each entry holds left, top, width, height and font height. The defaulted comparison also
  // covers the number of controls and their order.
  std::vector<std::array<int, 5>> controls;
  bool operator==(const Look&) const = default;
};

void Collect(const TWinControl* parent, int dx, int dy, Look& look) {
  for (const TControl* c : parent->Controls()) {
    // Only the window's own controls carry the centring margin. Those deeper in the tree are
    // placed relative to a parent that has already moved, so the recursion passes 0, 0; taking the
    // margin off again would shift them twice.
    bool top = c->Parent() == Form1;
    // A label's size is its caption's, wrapped in the room to the window's edges, which a centred
    // layout has more of: only its place is the layout's.
    bool label = c->Kind() == TControlKind::Label;
    look.controls.push_back({c->Left() - (top ? dx : 0), c->Top() - (top ? dy : 0), label ? 0 : c->Width(),
                             label ? 0 : c->Height(), c->Font().Height});
    if (auto* win = dynamic_cast<const TWinControl*>(c)) Collect(win, 0, 0, look);
  }
}

Look LookOf(int dx = 0, int dy = 0) {
  Look look;
  // The window's own bounds are entered as zeros, because a resized window may be larger than the
  // one it is compared with: 1696 by 1200 against 1696 by 1120. Its font height must still match.
  look.controls.push_back({0, 0, 0, 0, Form1->Font().Height});
  Collect(Form1, dx, dy, look);
  return look;
}

// A window the user resizes is laid out as one started at the zoom its new size holds, centred in it,
// every key in its cell; what was typed, the caret and the focus stay. Back at its least size it is
// today's window again.
TEST_F(WindowTest, AResizedWindowIsLaidOutAtTheZoomItsSizeHolds) {
  // The margins are half of what the zoomed layout leaves free. At 2400 by 700 the height gives
  // 700 / 560 = 1.25, the layout is then 848 * 1.25 = 1060 wide, and (2400 - 1060) / 2 = 670. At
  // 1272 by 985 the layout is 840 high, and half of the spare 145 is cut to 72.
  struct Case {
    int width, height;
    double zoom;
    int dx, dy;
    const char* why;
  } const cases[] = {
      {1696, 1200, 2, 0, 40, "twice as wide and more than twice as tall: zoom 2, the spare height shared"},
      {2400, 700, 150.0 / 120, 670, 0, "wide and low: the height sets the zoom, the spare width shared"},
      {1272, 985, 180.0 / 120, 0, 72, "a 1280x1024 screen's work area, maximised"},
      {848, 560, 1, 0, 0, "back to its least size: today's window"},
  };
  Start();
  EXPECT_EQ(Form1->BorderStyle(), TBorderStyle::bsSingle) << "without a zoom asked for, a fixed window";
  // The expected looks come from real starts at each zoom, taken before the resizable window
  // exists, and are matched to the cases by index.
  std::vector<Look> fromStart;
  for (const Case& c : cases) {
    Stop();
    Screen->SetZoom(c.zoom);
    Start();
    fromStart.push_back(LookOf());
  }
  Stop();
  // The zoom must be back at 1 before the window under test starts, or it would begin at the last
  // case's size.
  Screen->SetZoom(1);
  Start(Files{}, [] { Form1->AllowResizing(); });
  EXPECT_EQ(Form1->BorderStyle(), TBorderStyle::bsSizeable);
  EXPECT_EQ(Form1->MinimumWidth(), 848);
  EXPECT_EQ(Form1->MinimumHeight(), 560);
  Click("д");
  Click("а");
  // The cursor, the marked row, the focus, the typed text and the caret are all set before the
  // first resize, since a new layout could lose any of them.
  MoveCursorTo(2, 3);
  Shown()->MarkRow(1, true);  // a row the scanner marks
  TControl* focused = Form1->ActiveControl();
  const std::string text = Text();
  const int caret = Form1->TEXT->SelStart();
  // One window goes through all the sizes in turn, so each layout starts from the previous zoom.
  // The return to 848 by 560 would show any rounding error that had built up on the way.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Form1->Resized(c.width, c.height);
    EXPECT_EQ(Form1->ClientWidth(), c.width) << c.why;
    EXPECT_EQ(Form1->ClientHeight(), c.height) << c.why;
    EXPECT_DOUBLE_EQ(Screen->Zoom(), c.zoom) << c.why;
    EXPECT_TRUE(LookOf(c.dx, c.dy) == fromStart[i]) << c.why;
    // The keys are compared with the grid as it is after the resize, so a key left in its old cell
    // fails even if the frame around it is right.
    const LayoutGrid& grid = Shown()->Grid();
    for (int cell = 0; cell < grid.Total(); ++cell) {
      const KeyPlace at = grid.Place(cell);
      const MButton* key = Shown()->keys[at.row][at.col];
      EXPECT_EQ(std::make_pair(key->Left(), key->Width()), std::make_pair(at.left, at.width)) << c.why << ", key " << cell;
      EXPECT_EQ(std::make_pair(key->Top(), key->Height()), std::make_pair(at.top, at.height)) << c.why << ", key " << cell;
    }
    const MButton* first = Shown()->keys[1][0];
    const MButton* last = Shown()->keys[1][Shown()->cols - 1];
    // The expected band is built from the moved keys themselves: from the left edge of the row's
    // first key to the right edge of its last, one key high.
    EXPECT_EQ(WidgetOf<TFrameBox>(Form1->Keys)->Band(),
              QRect(first->Left(), first->Top(), last->Left() + last->Width() - first->Left(), first->Height()))
        << c.why << ": the marked row's band over its keys";
    EXPECT_EQ(Form1->ActiveControl(), focused) << c.why;
    EXPECT_EQ(Text(), text) << c.why;
    EXPECT_EQ(Form1->TEXT->SelStart(), caret) << c.why;
  }
  // Font heights are negative, so the signs are turned before the sizes are compared.
  EXPECT_GE(-Form1->TEXT->Font().Height, -Form1->Font().Height) << "the text's letters never smaller than the window's";
}

}  // namespace

// The predicting cursor, press by press: only a press that types moves it; the user's arrows, erase,
// a switch and the list's entry leave it; a word from the list sends it on; the digits do not predict.
TEST_F(WindowTest, ThePredictingCursorWaitsOnTheLikeliestNextKey) {
  Files files;
  // The number of layouts comes first, then their names, then a column count and a line of
  // characters for each. The space that ends each line is a key too, the one captioned Пробел.
  files.setInf = std::string(
      "3\nСтрочные\nПрописные\nЦифры\n11\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя- \n11\n"
      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n11\n1234567890 \n");
  // The numbers are weights, and a next letter scores the sum of the words that go on with it.
  // After м that is 5 for а and 3 + 1 = 4 for ы, so а wins although ы has more words.
  files.dictionary = "мама 5\nмыла 3\nмыло 1\nМосква 2\n";
  Start(files, [] { Form1->Predict.cursor = true; });
  // The steps are one continuous session, so a step cannot be moved or dropped alone. A tap acts
  // on the key where the step before left the cursor: the first VK_RETURN types the а that was
  // predicted after м.
  struct Step {
    const char* click;  // the key to press (UTF-8), the cursor moved there first; null: `tap` where it is
    WORD tap;
    const char* focused;  // the focused key's caption afterwards; null: none (the list has the focus)
    const char* why;
  } steps[] = {
      {"м", 0, "а", "after м: мама (5) outweighs мыла and мыло (4)"},
      {nullptr, VK_RETURN, "м", "after ма: only мама goes on"},
      {nullptr, VK_RIGHT, "н", "the user's arrow is the user's"},
      {"<-", 0, "<-", "erase does not move it"},
      {"ы", 0, "л", "after мы"},
      {"СЛОВА", 0, nullptr, "going to the list does not move it"},
      {nullptr, VK_RETURN, "Пробел", "мыла from the list cannot go on: the space"},
      {nullptr, VK_RETURN, "м", "after the space: the likeliest first letter"},
      {"Цифры", 0, "1", "a switch shows the layout's own cursor, as always"},
      {"1", 0, "1", "the digits do not predict"},
      {"Прописные", 0, "А", "the capitals' own cursor"},
      {"М", 0, "А", "the capitals predict in capitals: М is left for А"},
  };
  for (const Step& s : steps) {
    if (s.click)
      Click(s.click);
    else
      Tap(s.tap);
    if (!s.focused) {
      EXPECT_EQ(FocusedKey(), nullptr) << s.why;
      // With the focus in the list there is no key whose caption could be read.
      continue;
    }
    ASSERT_NE(FocusedKey(), nullptr) << s.why;
    EXPECT_EQ(Utf8(FocusedKey()->Caption()), s.focused) << s.why;
  }
  // The text confirms the presses as well as the cursor: ма is cut to м, ы makes мы, the list
  // turns it into мыла, and then come the space, 1 and М.
  EXPECT_EQ(Text(), "мыла 1М");
}

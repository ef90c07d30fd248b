// Every caption is whole inside its control at the common screen resolutions, while every control
// keeps the place the window's description and the keyboard's grid give it; and wherever the focus is,
// a key, the word list or the editor, a mark shows it that meets WCAG 2.2 "Focus Appearance": the pixels
// it changes, each by a contrast of 3:1 or more, cover at least a 2-pixel outline of the control at
// 96 dpi, scaled with the window. Both are measured on grabs of the drawn window; the grabs are kept in
// the test's folder, under screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>

#include <climits>
#include <cmath>
#include <cstdio>
#include <set>

#include "FocusMark.h"
#include "Grabs.h"
#include "Hyphenation.h"
#include "ProgramFixture.h"
#include "Widgets.h"

namespace {

QString WithoutSpaces(QString s) { return s.remove(QChar(' ')); }

// The area of a 2-pixel outline of a control `size` big, the pixel being 1/96 inch.
double OutlineOf(QSize size, int dpi) {
  double t = 2.0 * dpi / 96;
  return double(size.width()) * size.height() -
         std::max(0.0, size.width() - 2 * t) * std::max(0.0, size.height() - 2 * t);
}

// The pixels whose colour differs between the two grabs by a contrast of at least 3:1.
std::vector<bool> MarkPixels(const QImage& focused, const QImage& unfocused) {
  std::vector<bool> mark(std::size_t(focused.width()) * focused.height());
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x)
      mark[std::size_t(y) * focused.width() + x] =
          ContrastRatio(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))) >= 3.0;
  return mark;
}

// The changed pixels' share of the outline they must at least cover.
double MarkShare(const QImage& focused, const QImage& unfocused, QSize control, int dpi) {
  std::vector<bool> mark = MarkPixels(focused, unfocused);
  return std::count(mark.begin(), mark.end(), true) / OutlineOf(control, dpi);
}

// A pixel is inside the mark when the mark is on all four sides of it, none of it under the pixel or
// next to it: the caption keeps a pixel of air from the mark.
bool InsideMark(const std::vector<bool>& mark, int width, int height, int x, int y) {
  auto at = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height && mark[std::size_t(py) * width + px];
  };
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (at(x + dx, y + dy)) return false;
  bool left = false, right = false, up = false, down = false;
  for (int i = 0; i < x; ++i) left |= at(i, y);
  for (int i = x + 1; i < width; ++i) right |= at(i, y);
  for (int i = 0; i < y; ++i) up |= at(x, i);
  for (int i = y + 1; i < height; ++i) down |= at(x, i);
  return left && right && up && down;
}

// The caption as it reads from the drawn lines: a line ending in a hyphen that breaks a word joins the
// next without it.
QString Reading(const std::vector<QString>& lines, const QString& caption) {
  QString joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (i + 1 < lines.size() && line.endsWith(QChar('-')) && !caption.contains(line + lines[i + 1].left(1)))
      line.chop(1);
    joined += line;
  }
  return WithoutSpaces(joined);
}

class CaptionFitTest : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr int kShipped = 2;  // the layouts the program comes with: their captions must read at a glance

  // The shipped layouts; a third whose name is two words; and a fourth of 84 low, narrow keys, where
  // captions must break and shrink to fit.
  static constexpr const char* kFourLayouts =
      "4\nСтрочные\nПрописные\nЛатинские буквы\nЦифры и знаки\n"
      "11\nабвгдеёжзийклмнопрстуфхцчшщъыьэюя- \n11\nАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ- \n11\nabc&\n"
      "12\nабвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789 \n";

  // The window at the test's resolution with those layouts and extra command keys.
  QWidget* StartWindow(const char* setInf = kFourLayouts, ExtraKeys extras = {}) {
    Screen->SetPixelsPerInch(GetParam());
    Files files;
    files.setInf = setInf;
    files.dictionary = "мама\nмыла\n";
    Start(files, [&] { Form1->Extras = extras; });
    QWidget* window = WidgetOf(Form1);
    window->activateWindow();
    QApplication::processEvents();
    return window;
  }

  // The key of the shown layout captioned `caption` (UTF-8).
  TKeyButton* KeyOf(const char* caption) {
    for (auto& row : Shown()->keys)
      for (MButton* key : row)
        if (key && key->Caption() == Ansi(caption)) return WidgetOf<TKeyButton>(key);
    return nullptr;
  }

  // Takes the focus off the keys the user's way, to the editor.
  void FocusEditor() {
    Click("ТЕКСТ");
    ASSERT_EQ(Form1->ActiveControl(), Form1->TEXT);
  }

  // Every key of every layout: its caption whole inside the focus mark, the mark strong enough, the
  // shipped layouts' captions at a readable size. The grabs go to screenshots/ as `shots`-….
  void CheckKeyCaptions(QWidget* window, const std::string& shots);
};

TEST_P(CaptionFitTest, KeyCaptionsAreWholeInsideTheFocusMark) { CheckKeyCaptions(StartWindow(), "captions"); }

// The shipped layouts with every extra command key: their captions read at a glance as the others do.
TEST_P(CaptionFitTest, ExtraKeyCaptionsAreWholeAndReadAtAGlance) {
  CheckKeyCaptions(StartWindow(kTwoLayouts, {KeyRole::Speak, KeyRole::New, KeyRole::EraseWord}), "extra-keys");
}

void CaptionFitTest::CheckKeyCaptions(QWidget* window, const std::string& shots) {
  const int dpi = GetParam();

  int smallest = INT_MAX;
  QString smallestCaption;
  double weakestMark = 1e9;
  for (int k = 0; k < static_cast<int>(KeyboardGroup->layouts.size()); ++k) {
    Mat* layout = KeyboardGroup->layouts[k];
    KeyboardGroup->SwitchTo(k);
    Keep(Grab(window), shots + "-" + std::to_string(dpi) + "dpi-layout" + std::to_string(k));
    for (auto& row : layout->keys)
      for (MButton* key : row) {
        if (!key) continue;
        auto* button = WidgetOf<TKeyButton>(key);
        ASSERT_NE(button, nullptr);
        QString caption = button->Caption();
        std::string name = caption.toStdString() + " at " + std::to_string(dpi) + " dpi";
        EXPECT_EQ(caption, QString::fromUtf8(Utf8(key->Caption()))) << "the caption is the key's, unchanged";

        FocusEditor();
        QImage unfocused = Grab(button);
        ASSERT_FALSE(button->hasFocus()) << name;
        button->SetCaption(QString());
        QImage bare = Grab(button);
        button->SetCaption(caption);
        layout->row = key->row;
        layout->col = key->col;
        KeyboardGroup->SwitchTo(k);
        ASSERT_TRUE(button->hasFocus()) << name;
        QImage focused = Grab(button);
        button->SetCaption(QString());
        QImage bareFocused = Grab(button);
        button->SetCaption(caption);

        double share = MarkShare(focused, unfocused, button->size(), dpi);
        EXPECT_GE(share, 1.0) << "the focus mark of " << name << " is too small";
        weakestMark = std::min(weakestMark, share);

        // The caption's ink: what the caption adds to the bare key. All of it lies inside the mark, as
        // the bare key shows it (a caption drawn over the mark would hide part of it).
        std::vector<bool> mark = MarkPixels(bareFocused, bare);
        int ink = 0, outside = 0;
        for (int y = 0; y < unfocused.height(); ++y)
          for (int x = 0; x < unfocused.width(); ++x)
            if (unfocused.pixel(x, y) != bare.pixel(x, y)) {
              ++ink;
              if (!InsideMark(mark, unfocused.width(), unfocused.height(), x, y)) ++outside;
            }
        EXPECT_GT(ink, 0) << name << " is not drawn";
        EXPECT_EQ(outside, 0) << name << " reaches the mark or past it";
        const TCaptionFit& fit = button->CaptionFit();
        EXPECT_EQ(Reading(fit.lines, caption), WithoutSpaces(caption)) << "every character is drawn, in order";
        int size = QFontInfo(fit.font).pixelSize();
        if (k < kShipped && size < smallest) smallest = size, smallestCaption = caption;
        if (outside > 0) Keep(focused, "caption-overflow-" + std::to_string(dpi) + "dpi-" + caption.toStdString());
      }
  }
  int windowFont = QFontInfo(window->font()).pixelSize();
  std::printf("%d dpi: smallest caption font of the shipped layouts %d px (\"%s\"), window font %d px; "
              "weakest key mark %.2f of the outline\n",
              dpi, smallest, smallestCaption.toStdString().c_str(), windowFont, weakestMark);
  EXPECT_GE(smallest, std::lround(0.85 * windowFont))
      << "\"" << smallestCaption.toStdString() << "\" is drawn too small to read at a glance";
}

// A key's single character is drawn large, to be read from across the room: a capital about half as
// high as the key, every letter of a layout at one size, so that they read as one keyboard.
TEST_P(CaptionFitTest, SingleCharactersFillHalfTheKey) {
  const int dpi = GetParam();
  QWidget* window = StartWindow();
  struct Letter { int layout; const char* caption; const char* why; };
  const Letter kLetters[] = {
      {0, "н", "a lower-case letter: its height is the face's x-height"},
      {1, "Н", "a capital without accent or descender: its height is the face's cap height"},
  };
  for (const Letter& letter : kLetters) {
    KeyboardGroup->SwitchTo(letter.layout);
    auto* button = KeyOf(letter.caption);
    ASSERT_NE(button, nullptr) << letter.caption;
    QImage drawn = Grab(button);
    QString caption = button->Caption();
    button->SetCaption(QString());
    QRect ink = Difference(drawn, Grab(button));
    button->SetCaption(caption);
    Keep(drawn, "letter-" + std::to_string(dpi) + "dpi-layout" + std::to_string(letter.layout));
    double share = double(ink.height()) / button->height();
    std::printf("%d dpi: \"%s\" is %d px high on a %dx%d key (%.2f of its height)\n", dpi, letter.caption,
                ink.height(), button->width(), button->height(), share);
    if (letter.layout == 1) {
      EXPECT_GE(share, 0.45) << letter.why;
      EXPECT_LE(share, 0.55) << letter.why;
    }
  }
  for (int k = 0; k < kShipped; ++k) {
    KeyboardGroup->SwitchTo(k);
    std::set<int> sizes;
    for (auto& row : KeyboardGroup->layouts[k]->keys)
      for (MButton* key : row)
        if (auto* button = key ? WidgetOf<TKeyButton>(key) : nullptr; button && button->Caption().size() == 1)
          sizes.insert(QFontInfo(button->CaptionFit().font).pixelSize());
    EXPECT_EQ(sizes.size(), 1u) << "layout " << k << " draws its letters at " << sizes.size() << " sizes";
  }
  Keep(Grab(window), "letters-" + std::to_string(dpi) + "dpi");
}

TEST_P(CaptionFitTest, FrameTitlesEndAboveTheirFirstControl) {
  StartWindow();
  for (TGroupBox* frame : {Form1->Keys, Form1->PTEXT, Form1->PWORDS}) {
    auto* box = WidgetOf<TFrameBox>(frame);
    ASSERT_NE(box, nullptr);
    int firstTop = INT_MAX;
    for (TControl* child : frame->Controls()) firstTop = std::min(firstTop, child->Top());
    QFontMetrics fm(box->TitleFont());
    EXPECT_LE(fm.height(), firstTop) << box->Caption().toStdString() << " reaches into the frame at "
                                      << GetParam() << " dpi";
    EXPECT_LE(fm.horizontalAdvance(box->Caption()), box->width() - 16) << box->Caption().toStdString();
  }
}

TEST_P(CaptionFitTest, TheLabelWrapsInsideTheWindow) {
  StartWindow();
  auto* info = WidgetOf<TWrappingLabel>(Form1->Info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text().toStdString(), Utf8(StatisticsText())) << "the label's text is the four lines, whole";
  EXPECT_TRUE(info->Fit(info->text()).fits);
  EXPECT_LE(Form1->Info->Left() + Form1->Info->Width(), Form1->ClientWidth()) << "inside the window's right edge";
  EXPECT_LE(Form1->Info->Top() + Form1->Info->Height(), Form1->ClientHeight()) << "inside its bottom edge";
  EXPECT_EQ(Form1->Info->Left(), Form1->Scale(664));
  EXPECT_EQ(Form1->Info->Top(), Form1->Scale(480));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, CaptionFitTest, ::testing::Values(96, 120, 144, 192));

}  // namespace

namespace {

// With five keys the user must always see where the focus is: a focused word list marks itself even
// when it holds no word to select.
TEST_F(ProgramTest, AFocusedEmptyWordListShowsTheFocus) {
  Files files;
  files.text = "мама";
  Start(files);
  auto* list = WidgetOf<TWordList>(Form1->WORDS);
  ASSERT_NE(list, nullptr);
  QWidget* window = list->window();
  window->activateWindow();
  QApplication::processEvents();
  Click("Пробел");  // a space before the caret: nothing to list
  ASSERT_EQ(Form1->WORDS->Items()->Count(), 0);
  QImage unfocused = list->grab().toImage();
  Click("ТЕКСТ");
  Tap(VK_TAB);  // from the editor to the list, the one way into an empty list
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  QApplication::processEvents();
  ASSERT_TRUE(list->hasFocus()) << "Qt's focus follows the layer's";
  QImage focused = list->grab().toImage();
  EXPECT_NE(focused, unfocused) << "the focused empty list must look focused";
}

}  // namespace

namespace {

class FocusMarkTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

// The word list (its current word) and the editor, each grabbed before and after the focus comes to it.
TEST_P(FocusMarkTest, TheListAndTheEditorShowTheFocus) {
  const int dpi = GetParam();
  Screen->SetPixelsPerInch(dpi);
  Files files;
  files.dictionary = "мама\nмыла\nмолоко\n";
  files.text = "Мама мыла раму. ";
  Start(files);
  QWidget* window = WidgetOf(Form1);
  window->activateWindow();
  Click("м");
  ASSERT_GT(Form1->WORDS->Items()->Count(), 0);
  Form1->WORDS->SetItemIndex(0);  // as entering the list would: then only the focus differs
  auto* list = WidgetOf<TWordList>(Form1->WORDS);
  auto* editor = WidgetOf<TTextEdit>(Form1->TEXT);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(editor, nullptr);
  std::string at = std::to_string(dpi) + "dpi";

  QImage listBefore = Grab(list);
  Click("СЛОВА");
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  ASSERT_TRUE(list->hasFocus()) << "Qt's focus follows the layer's";
  QImage listAfter = Grab(list);
  Keep(Grab(window), "focus-list-" + at);
  QSize item = list->visualItemRect(list->currentItem()).size();
  double listShare = MarkShare(listAfter, listBefore, item, dpi);
  EXPECT_GE(listShare, 1.0) << "the mark on the current word is too small";

  KeyboardGroup->SwitchTo(KeyboardGroup->current);
  QImage editorBefore = Grab(editor);
  Keep(Grab(window), "focus-key-" + at);
  Click("ТЕКСТ");
  ASSERT_EQ(Form1->ActiveControl(), Form1->TEXT);
  ASSERT_TRUE(editor->hasFocus());
  QImage editorAfter = Grab(editor);
  Keep(Grab(window), "focus-editor-" + at);
  double editorShare = MarkShare(editorAfter, editorBefore, editor->size(), dpi);
  EXPECT_GE(editorShare, 1.0) << "the editor's mark is too small";
  std::printf("%d dpi: list mark %.2f, editor mark %.2f of the outline\n", dpi, listShare, editorShare);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FocusMarkTest, ::testing::Values(96, 120, 192));

// Scanning's marks: the scanned row, one band around its keys, and then the scanned key, each grabbed
// over the row's place with and without its mark (the mark then elsewhere, in another row).
TEST_P(FocusMarkTest, TheScannedRowAndKeyShowTheirMark) {
  const int dpi = GetParam();
  Screen->SetPixelsPerInch(dpi);
  scan.mode = TScanSettings::Mode::Two;
  scan.next = {Qt::Key_Space};
  scan.select = {Qt::Key_Return};
  Start(Files{});
  QWidget* window = WidgetOf(Form1);
  window->activateWindow();
  TInputDoor& door = Application->Door();
  TClock now = 0;
  auto press = [&](int key) {
    door.Press(key, VK_UNKNOWN, {}, false, ++now);
    door.Release(key, VK_UNKNOWN, {}, false, ++now);
  };
  door.Tick(now);  // the top row is marked
  QWidget* frame = WidgetOf(Form1->Keys);
  MButton* first = Shown()->keys[1][0];
  MButton* second = Shown()->keys[1][1];
  const QRect row(first->Left(), first->Top(), Shown()->cols * first->Width(), first->Height());
  const QRect key(second->Left(), second->Top(), second->Width(), second->Height());
  QImage unmarked = Grab(frame);
  press(Qt::Key_Space);  // the second row
  QImage rowMarked = Grab(frame);
  press(Qt::Key_Return);
  press(Qt::Key_Space);  // its second key
  QImage keyMarked = Grab(frame);
  std::string at = std::to_string(dpi) + "dpi";
  Keep(rowMarked, "scan-row-" + at);
  Keep(keyMarked, "scan-key-" + at);
  double rowShare = MarkShare(rowMarked.copy(row), unmarked.copy(row), row.size(), dpi);
  double keyShare = MarkShare(keyMarked.copy(key), unmarked.copy(key), key.size(), dpi);
  EXPECT_GE(rowShare, 1.0) << "the row's band is too small";
  EXPECT_GE(keyShare, 1.0) << "the scanned key's mark is too small";
  // The band is one: no mark of a key's own inside it, only along the row's edges.
  std::vector<bool> band = MarkPixels(rowMarked.copy(row), unmarked.copy(row));
  int inside = 0;
  for (int y = row.height() / 3; y < 2 * row.height() / 3; ++y)
    for (int x = first->Width() / 2; x < row.width() - first->Width() / 2; ++x) inside += band[std::size_t(y) * row.width() + x];
  EXPECT_EQ(inside, 0) << "a key's own mark shows inside the row's band";
  std::printf("%d dpi: row band %.2f, scanned key %.2f of the outline\n", dpi, rowShare, keyShare);
}

// WCAG's own examples: black on white is 21:1, and #767676 is the lightest grey with 4.5:1 on white.
TEST(FocusMarkColour, ContrastIsWcags) {
  struct Case { QColor a, b; double want; const char* why; };
  const Case kCases[] = {
      {Qt::black, Qt::white, 21.0, "the largest contrast there is"},
      {QColor(0x76, 0x76, 0x76), Qt::white, 4.54, "the lightest grey that reads on white"},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.48, "one step lighter falls short"},
      {QColor(0xff, 0, 0), Qt::white, 4.0, "pure red: sRGB is made linear before weighing"},
      {QColor(0x30, 0x30, 0x30), QColor(0x30, 0x30, 0x30), 1.0, "a colour against itself"},
  };
  for (const Case& c : kCases) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.want, 0.01) << c.why;
    EXPECT_NEAR(ContrastRatio(c.b, c.a), c.want, 0.01) << c.why << ", either way round";
  }
}

// Whatever the desktop's colours, the mark stands out from the face it covers and the text beside it.
TEST(FocusMarkColour, FallsBackWhenTheHighlightIsTooFaint) {
  struct Case { QColor highlight, face, text; bool highlightKept; const char* why; };
  const Case kCases[] = {
      {QColor(0x00, 0x78, 0xd7), QColor(0xef, 0xef, 0xef), Qt::black, true, "a blue highlight on a light face"},
      {QColor(0xe0, 0xe0, 0xe0), QColor(0xef, 0xef, 0xef), Qt::black, false, "a highlight as pale as the face"},
      {QColor(0x30, 0x8c, 0xc6), QColor(0x30, 0x8c, 0xc6), Qt::white, false, "the face is the highlight: a selected item"},
      {QColor(0x2a, 0x3a, 0x4a), QColor(0x35, 0x35, 0x35), Qt::white, false, "a dark highlight on a dark face"},
      {QColor(0xff, 0xc0, 0x40), QColor(0x20, 0x20, 0x20), QColor(0x70, 0x70, 0x70), true,
       "a bright highlight on a dark face"},
  };
  for (const Case& c : kCases) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, c.highlight);
    QColor mark = MarkColour(palette, {c.face, c.text});
    EXPECT_GE(ContrastRatio(mark, c.face), 3.0) << c.why;
    EXPECT_GE(ContrastRatio(mark, c.text), 3.0) << c.why;
    EXPECT_EQ(mark == c.highlight, c.highlightKept) << c.why;
  }
}

TEST(Hyphenation, BreaksBetweenSyllables) {
  struct Case { const char* word; std::vector<int> want; const char* why; };
  const Case kCases[] = {
      {"Прописные", {3, 6}, "after a vowel before a consonant and a vowel, and between two consonants"},
      {"Строчные", {5}, "never inside the opening cluster: the first part needs a vowel"},
      {"мама", {2}, "both parts keep two letters"},
      {"майка", {3}, "й stays with the syllable before it"},
      {"подъезд", {}, "no part may start with ъ, and the last part needs a vowel"},
      {"Стереть", {3}, "ть has no vowel to stand on its own"},
      {"Латинские", {2, 5, 6}, "each consonant pair may part"},
      {"оса", {}, "a lone letter is never left on a line"},
      {"Пробел", {3}, "the vowel ends the syllable"},
      {"ВЫХОД", {2}, "capitals are letters like any other"},
      {"abc", {}, "no rule for other alphabets: never broken"},
      {"-", {}, "a hyphen alone is not a word"},
  };
  for (const Case& c : kCases) EXPECT_EQ(SyllableBreaks(QString::fromUtf8(c.word)), c.want) << c.word << ": " << c.why;
}

}  // namespace

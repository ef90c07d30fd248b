// Scanning in the real window, through the input door on the door's own clock: two switches and one
// type letters, pick a word, visit the text; a wrong row costs one round; the clock rests after its
// rounds; a helper's arrows are followed; a screen reader hears each row; the row's band is where the
// row is; by ear, each mark's cue holds the clock until it has been said. Nothing here sleeps: the clock
// is a number the test moves on.
#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

#include "Grabs.h"
#include "InputSettings.h"
#include "ProgramFixture.h"
#include "Speech.h"
#include "Widgets.h"

namespace {

constexpr int kNext = Qt::Key_Space;
constexpr int kSelect = Qt::Key_Return;

// A speech service whose voice the test ends: what it was asked to say, each Stop as "<stop>".
class CueSpeech : public TSpeech {
 public:
  void Start() override {}
  void Say(const std::string& utf8) override {
    said.push_back(utf8);
    speaking = true;
  }
  void Stop() override {
    said.push_back("<stop>");
    speaking = false;
  }
  bool Speaking() const override { return speaking; }
  bool Busy() const override { return false; }
  std::string TakeProblem() override { return {}; }

  std::vector<std::string> said;
  bool speaking = false;
};

class ScanTest : public ProgramTest {
 protected:
  void StartScanning(TScanSettings::Mode mode, const Files& files = Files{}, bool cues = false) {
    scan.mode = mode;
    scan.next = {kNext};
    scan.select = {kSelect};
    scan.step = 1000;
    scan.first = 1500;
    scan.cycles = 2;
    Start(files, [&] {
      if (!cues) return;
      auto speech = std::make_unique<CueSpeech>();
      speech_ = speech.get();
      Form1->Speech = std::move(speech);
      Form1->ScanCues = true;
    });
    door().Tick(now);  // the scanner's first mark comes with the door's first tick
  }
  CueSpeech& speech() { return *speech_; }
  CueSpeech* speech_ = nullptr;
  TInputDoor& door() { return Application->Door(); }
  void Switch(int key) {
    now += 10;
    door().Press(key, VK_UNKNOWN, {}, false, now);
    now += 10;
    door().Release(key, VK_UNKNOWN, {}, false, now);
  }
  void Next(int times = 1) {
    for (int i = 0; i < times; ++i) Switch(kNext);
  }
  void Select() { Switch(kSelect); }
  // The key captioned `caption` (UTF-8) by two switches from the top row: rows down, select, keys on,
  // select.
  void ScanTo(const std::string& caption) {
    Mat* m = Shown();
    for (int r = 0; r < m->rows; ++r)
      for (int c = 0; c < m->cols; ++c)
        if (m->keys[r][c] && m->keys[r][c]->Caption() == Ansi(caption)) {
          Next(r);
          Select();
          Next(c);
          Select();
          return;
        }
    ADD_FAILURE() << "no key " << caption;
  }
  MButton* KeyAt(int r, int c) const { return Shown()->keys[r][c]; }
  QRect Band() const { return WidgetOf<TFrameBox>(Form1->Keys)->Band(); }
  std::string HeardFor(MButton* key) const {
    auto* w = WidgetOf<TKeyButton>(key);
    return (w->accessibleName().isEmpty() ? w->text() : w->accessibleName()).toStdString();
  }

  TClock now = 100000;
};

TEST_F(ScanTest, TwoSwitchesTypeLettersPickAWordAndVisitTheText) {
  Files files;
  files.dictionary = "мама\nмыла\n";
  StartScanning(TScanSettings::Mode::Two, files);
  ASSERT_EQ(FocusedKey(), KeyAt(0, 0)) << "scanning starts on the top row";
  EXPECT_EQ(Band(), QRect(KeyAt(0, 0)->Left(), KeyAt(0, 0)->Top(), 11 * KeyAt(0, 0)->Width(), KeyAt(0, 0)->Height()))
      << "the row is one band around its keys";

  ScanTo("м");
  ScanTo("а");
  EXPECT_EQ(Text(), "ма");
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0)) << "after a press, the top row again";

  ScanTo("СЛОВА");
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  ASSERT_EQ(Words(), (std::vector<std::string>{"мама"}));
  Select();
  EXPECT_EQ(Text(), "мама") << "select types the marked word as Enter does";
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));

  ScanTo("Пробел");
  ScanTo("м");
  ScanTo("СЛОВА");
  ASSERT_EQ(Words(), (std::vector<std::string>{"мама", "мыла"}));
  Next(2);  // past the last word: back to the keyboard, nothing typed
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
  EXPECT_EQ(Text(), "мама м");

  ScanTo("ТЕКСТ");
  ASSERT_EQ(Form1->ActiveControl(), Form1->TEXT);
  const int end = Form1->TEXT->SelStart() + Form1->TEXT->SelLength();
  Next();
  EXPECT_EQ(Form1->TEXT->SelStart() + Form1->TEXT->SelLength(), 0) << "from the end, the caret goes to the start";
  Next(2);
  EXPECT_EQ(Form1->TEXT->SelStart() + Form1->TEXT->SelLength(), 2) << "then one character a step";
  EXPECT_EQ(end, 6);
  Select();
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0)) << "select in the text goes back to the keyboard";
  EXPECT_EQ(Text(), "мама м") << "visiting the text changes nothing";
}

TEST_F(ScanTest, AWrongRowCostsOneRoundAndTheRowsWrap) {
  StartScanning(TScanSettings::Mode::Two);
  Select();  // the top row entered, its first key marked
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
  EXPECT_TRUE(Band().isEmpty()) << "a key is marked alone, by the focus mark";
  Next(10);
  EXPECT_EQ(FocusedKey(), KeyAt(0, 10)) << "the row's last key";
  Next();
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0)) << "one step leaves the row: it is marked as a whole again";
  EXPECT_FALSE(Band().isEmpty());
  Next();
  EXPECT_EQ(FocusedKey(), KeyAt(1, 0));
  Next(Shown()->rows - 1);
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0)) << "after the bottom row, the top one";
  Next(Shown()->rows - 1);
  Select();
  Next(6);  // the bottom row's last key: the exit key, which ends the last row wherever it stands
  EXPECT_EQ(FocusedKey(), Shown()->lastKey);
  Next();
  EXPECT_EQ(FocusedKey(), KeyAt(Shown()->rows - 1, 0));
  EXPECT_EQ(Text(), "");
}

TEST_F(ScanTest, OneSwitchStepsOnTheClockAndRestsAfterItsRounds) {
  StartScanning(TScanSettings::Mode::One);
  const TClock start = now;
  EXPECT_EQ(door().NextDeadline(), start + 1500) << "the first step waits one and a half steps";
  door().Tick(start + 1499);
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
  door().Tick(start + 1500);
  EXPECT_EQ(FocusedKey(), KeyAt(1, 0));
  EXPECT_EQ(door().NextDeadline(), start + 2500);
  now = start + 2000;
  Select();  // the second row
  EXPECT_EQ(FocusedKey(), KeyAt(1, 0));
  door().Tick(now + 1500);
  EXPECT_EQ(FocusedKey(), KeyAt(1, 1));
  now += 1600;
  Select();
  EXPECT_EQ(Text(), "л");
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));

  // Two rounds of the four rows without a press: the mark rests on the top row.
  TClock t = now + 1500;
  for (int step = 0; step < 2 * Shown()->rows; ++step, t += 1000) door().Tick(t);
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
  EXPECT_EQ(door().NextDeadline(), std::nullopt) << "resting: no clock";
  now = t + 60000;
  Select();  // wakes the scan, picks nothing
  EXPECT_EQ(Text(), "л");
  EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
  EXPECT_EQ(door().NextDeadline(), now - 10 + 1500);
  door().Tick(now + 1500);
  EXPECT_EQ(FocusedKey(), KeyAt(1, 0)) << "awake: the clock steps again";

  // A held switch picks once; its repeats are the switch's, not Enter's.
  door().Press(kSelect, VK_UNKNOWN, {}, false, now + 1600);
  for (int i = 1; i <= 3; ++i) door().Press(kSelect, VK_UNKNOWN, {}, true, now + 1600 + 40 * i);
  door().Release(kSelect, VK_UNKNOWN, {}, false, now + 1800);
  EXPECT_EQ(FocusedKey(), KeyAt(1, 0)) << "the row entered, nothing pressed";
  EXPECT_EQ(Text(), "л");
}

// The exit key picked by one switch ends the window as Enter on it does: no error box (the scan does not
// take up the hidden keys again), and after it the door lets nothing in and nothing of the scan runs.
TEST_F(ScanTest, OneSwitchOnTheExitKeyClosesTheWindowAndTheScanStops) {
  StartScanning(TScanSettings::Mode::One);
  MButton* exitKey = Shown()->lastKey;
  TClock t = now;
  auto stepUntil = [&](auto marked) {
    for (int step = 0; step < 20 && !marked(); ++step) door().Tick(t = *door().NextDeadline());
  };
  stepUntil([&] { return FocusedKey() == KeyAt(Shown()->rows - 1, 0); });
  now = t;
  Select();  // the bottom row
  t = now;
  stepUntil([&] { return FocusedKey() == exitKey; });
  ASSERT_EQ(FocusedKey(), exitKey);
  now = t;
  Select();
  EXPECT_FALSE(Form1->Visible()) << "the window closed";
  EXPECT_EQ(ShownErrors(), std::vector<std::string>{});
  EXPECT_EQ(door().NextDeadline(), std::nullopt) << "nothing waits";
  EXPECT_EQ(door().Timer()->When(), std::nullopt) << "the door's timer is stopped";
  door().Tick(now + 60000);
  Select();
  EXPECT_EQ(FocusedKey(), exitKey) << "no step after the window closed";
  EXPECT_EQ(ShownErrors(), std::vector<std::string>{});
}

// The five keys keep working: a helper's arrows move the cursor and scanning goes on from there; the
// switch takes Return from Enter while scanning.
TEST_F(ScanTest, AHelpersArrowsAreFollowed) {
  StartScanning(TScanSettings::Mode::One);
  now += 10;
  door().Press(Qt::Key_Down, VK_DOWN, {}, false, now);
  door().Release(Qt::Key_Down, VK_DOWN, {}, false, now + 10);
  door().Press(Qt::Key_Right, VK_RIGHT, {}, false, now + 20);
  door().Release(Qt::Key_Right, VK_RIGHT, {}, false, now + 30);
  now += 30;
  EXPECT_EQ(FocusedKey(), KeyAt(1, 1));
  EXPECT_EQ(door().NextDeadline(), now + 1500);
  door().Tick(now + 1500);
  EXPECT_EQ(FocusedKey(), KeyAt(1, 2)) << "the scan goes on along the row from the helper's key";
  now += 1600;
  Select();
  EXPECT_EQ(Text(), "м");
}

// A screen reader hears a marked row as the row's keys, on its first key, and the key alone once the
// row is entered; the band follows the row.
TEST_F(ScanTest, ARowIsHeardAsItsKeys) {
  StartScanning(TScanSettings::Mode::Two);
  Next(3);
  EXPECT_EQ(HeardFor(KeyAt(3, 0)), "Ряд 4: Дефис, Пробел, Раскладка Прописные, Стереть, ТЕКСТ, СЛОВА, ВЫХОД");
  EXPECT_EQ(Band().top(), KeyAt(3, 0)->Top());
  Next();
  EXPECT_EQ(HeardFor(KeyAt(3, 0)), "Дефис") << "the row left: its first key is itself again";
  EXPECT_EQ(HeardFor(KeyAt(0, 0)), "Ряд 1: а, б, в, г, д, е, ё, ж, з, и, й");
  Select();
  EXPECT_EQ(HeardFor(KeyAt(0, 0)), "а");
}

// ---- Scanning by ear ----

// One switch with cues: after each mark the clock waits for the cue's end, then `step` (`first` after a
// press) more; a cue that never ends holds it kCueWait at most.
struct CueWaitCase {
  bool afterPress;  // the mark is the top row after a press that typed "а" (which is said first)
  int endsAfter;    // ms after the mark when the voice ends; -1: never
  int stepsAfter;   // ms after the mark when the next step comes
  const char* why;
};
const CueWaitCase kCueWaits[] = {
    {false, 300, 1300, "a short cue: the step comes a whole step after its end"},
    {false, 2500, 3500, "a cue longer than a step is never cut off"},
    {false, -1, TScanner::kCueWait + 1000, "a service that never says it ended: the wait is capped"},
    {true, 1200, 1200 + 1500, "after a press, what it typed and the row's cue, then the first step's wait"},
};

TEST_F(ScanTest, ByEarTheClockWaitsForEachCue) {
  for (const CueWaitCase& c : kCueWaits) {
    now = 100000;
    StartScanning(TScanSettings::Mode::One, Files{}, true);
    speech().speaking = false;
    TClock mark = 0;
    if (c.afterPress) {
      Select();  // the top row entered
      speech().speaking = false;
      Select();  // "а" typed, the top row marked again
      ASSERT_EQ(Text(), "а") << c.why;
      mark = now - 10;  // the press's time
    } else {
      for (int look = 0; look < 100 && Shown()->CursorRow() == 0; ++look) {
        mark = *door().NextDeadline();
        door().Tick(mark);  // at last the second row, its cue being said
      }
    }
    ASSERT_TRUE(speech().speaking) << c.why;
    const int row = Shown()->CursorRow();
    TClock t = mark;
    for (int look = 0; look < 1000 && Shown()->CursorRow() == row; ++look) {
      ASSERT_TRUE(door().NextDeadline()) << c.why;
      t = *door().NextDeadline();
      if (c.endsAfter >= 0 && t >= mark + c.endsAfter) speech().speaking = false;
      door().Tick(t);
    }
    EXPECT_EQ(t - mark, c.stepsAfter) << c.why;
    EXPECT_EQ(std::count(speech().said.begin(), speech().said.end(), "<stop>"), 0)
        << c.why << ": with one switch every cue is said whole";
    Stop();
  }
}

// What each mark says: a row's first three keys, a key's name, a word, the caret's next character; a
// press says what it typed, and the next cue comes after it; a switch pressed during a cue cuts it off.
TEST_F(ScanTest, ByEarEachMarkSaysItsCue) {
  using S = std::vector<std::string>;
  Files files;
  files.dictionary = "вода\nвоз\n";
  StartScanning(TScanSettings::Mode::Two, files, true);
  EXPECT_EQ(speech().said, S{"а б в"});
  speech().said.clear();
  Next(3);  // to the bottom row, each step during the last one's cue
  EXPECT_EQ(speech().said, (S{"<stop>", "к л м", "<stop>", "х ц ч", "<stop>", "Дефис Пробел Раскладка Прописные"}));
  speech().speaking = false;
  speech().said.clear();
  Next();
  Select();
  EXPECT_EQ(speech().said, (S{"а б в", "<stop>", "а"})) << "the top row again, then its first key";
  speech().speaking = false;
  speech().said.clear();
  Next(2);
  Select();
  EXPECT_EQ(Text(), "в");
  EXPECT_EQ(speech().said, (S{"б", "<stop>", "в", "<stop>", "в", "а б в"}))
      << "the press cuts off its key's cue; what it typed is not cut off by the top row's";

  speech().speaking = false;
  ScanTo("СЛОВА");
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  EXPECT_EQ(speech().said.back(), "вода") << "the list's first word";
  speech().speaking = false;
  Next();
  EXPECT_EQ(speech().said.back(), "воз");
  speech().speaking = false;
  speech().said.clear();
  Select();
  EXPECT_EQ(Text(), "воз");
  EXPECT_EQ(speech().said, (S{"воз", "а б в"})) << "the word the list put in";

  speech().speaking = false;
  ScanTo("ТЕКСТ");
  ASSERT_EQ(Form1->ActiveControl(), Form1->TEXT);
  EXPECT_EQ(speech().said.back(), "Конец текста");
  speech().speaking = false;
  Next();
  EXPECT_EQ(speech().said.back(), "в") << "from the end to the start";
  Next();
  EXPECT_EQ(speech().said.back(), "о");
}

}  // namespace

// One switch with the three likeliest keys first: after a pick that types, each of them is marked as a
// key, the first waiting `first` and the next `step`, then the rows as always; a select types the marked one.
TEST_F(ScanTest, OneSwitchMarksTheLikeliestKeysFirst) {
  scan = TScanSettings{TScanSettings::Mode::One, {}, {kSelect}, 1000, 1500, 2};
  Files files;
  files.dictionary = "мама 5\nмыла 3\n";
  Start(files, [] { Form1->Predict.scan = 3; });
  door().Tick(now);
  door().Tick(now += 1500);  // the second row, where м is
  Select();
  door().Tick(now += 1500);
  door().Tick(now += 1000);
  ASSERT_EQ(Utf8(FocusedKey()->Caption()), "м");
  Select();
  EXPECT_EQ(Text(), "м");
  struct Mark {
    TClock after;         // ms after the pick
    const char* focused;  // the marked key; null: the top row as a whole
  } marks[] = {{0, "а"}, {1499, "а"}, {1500, "ы"}, {2500, nullptr}};
  const TClock picked = now - 10;  // the pick came with the switch's press
  for (const Mark& m : marks) {
    door().Tick(picked + m.after);
    SCOPED_TRACE(m.after);
    if (!m.focused) {
      EXPECT_EQ(FocusedKey(), KeyAt(0, 0));
      EXPECT_FALSE(Band().isEmpty()) << "past the two guesses there are: the rows";
      continue;
    }
    EXPECT_EQ(Utf8(FocusedKey()->Caption()), m.focused);
    EXPECT_TRUE(Band().isEmpty()) << "a guess is marked as a key, not as a row";
    EXPECT_EQ(HeardFor(FocusedKey()), m.focused) << "and heard as one";
  }
  now = picked + 2600;
  Select();  // the top row
  Select();  // its first key, а
  EXPECT_EQ(Text(), "ма");
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "м") << "only мама goes on";
  Select();
  Select();
  EXPECT_EQ(Text(), "мама");
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "Пробел") << "мама cannot go on";
}

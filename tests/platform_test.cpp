// The component library's promises, driven through the same calls the Qt input filter makes; the input
// door's timer and guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "Ansi.h"
#include "InputDoor.h"
#include "QtTestEnvironment.h"
#include "StdCtrls.h"
#include "demo/DemoForm.h"

namespace {

// Each test gets a fresh form with three buttons in a box, a memo and a list. The form's handlers
// write what they are told into its log, and the tests judge mainly by that log and by
// ActiveControl.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list of shown errors outlives a test, so what earlier tests left there must go first.
    ShownErrors().clear();
    form = new TDemoForm;
    form->Show();
  }
  void TearDown() override { delete form; }

  void Press(WORD key, TShiftState shift = {}, bool repeat = false) { form->KeyDown(key, shift, repeat); }
  void Release(WORD key, TShiftState shift = {}, bool repeat = false) { form->KeyUp(key, shift, repeat); }
  void Tap(WORD key, TShiftState shift = {}) {
    Press(key, shift);
    Release(key, shift);
  }
  // Focusing writes exit and enter entries of its own, so the log is cleared after the focus
  // change, not before.
  void FocusAndClearLog(TControl* c) {
    c->SetFocus();
    form->log.clear();
  }
  // Compares whole entries, such as "enter Два" or "keyup 13 Два", not parts of them.
  bool Logged(const std::string& entry) const {
    return std::find(form->log.begin(), form->log.end(), entry) != form->log.end();
  }
  int CountLogged(const std::string& entry) const {
    return static_cast<int>(std::count(form->log.begin(), form->log.end(), entry));
  }
  // The focus guard of the keyboard: a button that loses the focus takes it back.
  void Guard(TButton* b) {
    // Replaces the button's exit handler, so its exits are logged as "exit guarded" from here on.
    // The SetFocus call comes while another focus change is still under way, which is the
    // situation the library has to settle.
    b->OnExit = [this, b](TObject* sender) {
      form->log.push_back("exit guarded");
      b->SetFocus();
    };
  }

  TDemoForm* form = nullptr;
  const TShiftState shift{.shift = true};
};

// ---- Focus changes ----

TEST_F(PlatformTest, ExitRunsBeforeEnter) {
  FocusAndClearLog(form->Buttons[0]);
  form->Buttons[1]->SetFocus();
  EXPECT_EQ(form->log, (std::vector<std::string>{"exit Один", "enter Два"}));
  EXPECT_EQ(form->ActiveControl(), form->Buttons[1]);
}

TEST_F(PlatformTest, FocusRequestInsideExitDropsTheChangeUnderWay) {
  FocusAndClearLog(form->Buttons[0]);
  Guard(form->Buttons[0]);
  // The move to button 2 first runs button 0's exit handler, which asks for the focus back. That
  // inner request ends the outer change before button 2 is entered.
  form->Buttons[2]->SetFocus();
  EXPECT_EQ(form->ActiveControl(), form->Buttons[0]);
  EXPECT_FALSE(Logged("enter Три")) << "the dropped target must get no OnEnter";
  EXPECT_FALSE(Logged("enter Один")) << "the control that never lost the focus is not entered again";

  // Redirected to a third control instead: that one is entered, the original target is not.
  form->Buttons[0]->OnExit = [this](TObject*) { form->Memo->SetFocus(); };
  // The new exit handler logs nothing, so the memo's entry must be the only one.
  form->log.clear();
  form->Buttons[2]->SetFocus();
  EXPECT_EQ(form->ActiveControl(), form->Memo);
  EXPECT_EQ(form->log, (std::vector<std::string>{"enter Memo"}));
}

TEST_F(PlatformTest, FocusingTheFocusedControlDoesNothing) {
  FocusAndClearLog(form->Buttons[1]);
  form->Buttons[1]->SetFocus();
  EXPECT_TRUE(form->log.empty());
}

TEST_F(PlatformTest, FocusingAHiddenOrDisabledControlFails) {
  struct Case {
    const char* why;
    std::function<void(TDemoForm*)> spoil;
  };
  // The last two cases leave the button itself alone and change only the box around it, so
  // SetFocus has to look at the parent too.
  const Case cases[] = {
      {"disabled", [](TDemoForm* f) { f->Buttons[2]->SetEnabled(false); }},
      {"hidden", [](TDemoForm* f) { f->Buttons[2]->SetVisible(false); }},
      {"parent disabled", [](TDemoForm* f) { f->Box->SetEnabled(false); }},
      {"parent hidden", [](TDemoForm* f) { f->Box->SetVisible(false); }},
  };
  for (const Case& c : cases) {
    // Each case needs a new form, because the disabled or hidden state would otherwise carry over
    // to the next.
    TDemoForm f;
    f.Show();
    f.Buttons[0]->SetFocus();
    c.spoil(&f);
    f.Buttons[0]->SetEnabled(true);
    f.Buttons[0]->SetVisible(true);
    EXPECT_THROW(f.Buttons[2]->SetFocus(), EInvalidOperation) << c.why;
  }
}

TEST_F(PlatformTest, DisablingOrHidingTheFocusedControlMovesTheFocusToTheForm) {
  FocusAndClearLog(form->Buttons[0]);
  form->Buttons[0]->SetEnabled(false);
  // With no active control the focus is on the form itself. The button hears of its exit, and no
  // enter follows.
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->log, (std::vector<std::string>{"exit Один"}));

  FocusAndClearLog(form->Buttons[1]);
  // The button's own visibility is not touched; hiding its parent is enough to take the focus
  // away.
  form->Box->SetVisible(false);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->log, (std::vector<std::string>{"exit Два"}));
}

TEST_F(PlatformTest, GuardOnADisabledButtonRaisesTheError) {
  FocusAndClearLog(form->Buttons[0]);
  Guard(form->Buttons[0]);
  // The button is already disabled when its exit handler asks for the focus, so that request
  // throws. The change was made directly and not by a key, so no guard of the form catches the
  // error and it reaches the caller.
  EXPECT_THROW(form->Buttons[0]->SetEnabled(false), EInvalidOperation);
}

// ---- Keys on a button ----

TEST_F(PlatformTest, ArrowsMoveAmongSiblingsWithoutReachingTheButton) {
  struct Case {
    int from;
    WORD key;
    int hidden;  // a sibling hidden first, or -1
    int want;
    const char* why;
  };
  const Case cases[] = {
      {0, VK_RIGHT, -1, 1, "Right goes forward"},
      {0, VK_DOWN, -1, 1, "Down goes forward"},
      {1, VK_LEFT, -1, 0, "Left goes back"},
      {1, VK_UP, -1, 0, "Up goes back"},
      {2, VK_RIGHT, -1, 0, "forward wraps to the first"},
      {0, VK_LEFT, -1, 2, "back wraps to the last"},
      {0, VK_RIGHT, 1, 2, "a hidden sibling is skipped"},
  };
  for (const Case& c : cases) {
    TDemoForm f;
    f.Show();
    if (c.hidden >= 0) f.Buttons[c.hidden]->SetVisible(false);
    f.Buttons[c.from]->SetFocus();
    f.log.clear();
    f.KeyDown(c.key, {}, false);
    EXPECT_EQ(f.ActiveControl(), f.Buttons[c.want]) << c.why;
    // Searching at position 0 only asks whether an entry begins with "keydown", so this catches
    // any key on any button.
    EXPECT_TRUE(std::none_of(f.log.begin(), f.log.end(), [](auto& e) { return e.rfind("keydown", 0) == 0; }))
        << c.why << ": the button's OnKeyDown must not see an arrow";
  }
}

TEST_F(PlatformTest, EveryAutoRepeatedArrowMovesAgain) {
  form->Buttons[0]->SetFocus();
  Press(VK_RIGHT);
  // The first press went from button 0 to 1; if the repeat were ignored, the focus would stop
  // there.
  Press(VK_RIGHT, {}, true);
  EXPECT_EQ(form->ActiveControl(), form->Buttons[2]);
}

TEST_F(PlatformTest, TabWalksTheWindowsTabStops) {
  FocusAndClearLog(form->Buttons[2]);
  // Tab leaves the box of buttons and passes over the memo to the list, whereas the arrows stay
  // among siblings.
  Press(VK_TAB);
  EXPECT_EQ(form->ActiveControl(), form->List) << "the editor is no tab stop";
  EXPECT_FALSE(Logged("keydown 9 Три"));
  Press(VK_TAB);
  EXPECT_EQ(form->ActiveControl(), form->Buttons[0]) << "wraps around the window";
  Press(VK_TAB, shift);
  EXPECT_EQ(form->ActiveControl(), form->List);
}

TEST_F(PlatformTest, EnterClicksOncePerPressIncludingAutoRepeats) {
  FocusAndClearLog(form->Buttons[1]);
  Press(VK_RETURN);
  // The presses make the clicks and the release makes the key-up entry, hence three of one and one
  // of the other.
  Press(VK_RETURN, {}, true);
  Press(VK_RETURN, {}, true);
  Release(VK_RETURN);
  EXPECT_EQ(CountLogged("click Два"), 3);
  EXPECT_EQ(CountLogged("keyup 13 Два"), 1);

  form->log.clear();
  for (TShiftState held : {TShiftState{.shift = true}, TShiftState{.ctrl = true}, TShiftState{.alt = true}})
    Tap(VK_RETURN, held);
  EXPECT_EQ(CountLogged("click Два"), 0) << "Enter with a modifier does not click";
}

TEST_F(PlatformTest, SpaceClicksOnRelease) {
  FocusAndClearLog(form->Buttons[0]);
  Press(VK_SPACE);
  EXPECT_EQ(CountLogged("click Один"), 0);
  // Neither the repeated press nor the release marked as a repeat may click; the click waits for
  // the real release.
  Press(VK_SPACE, {}, true);
  Release(VK_SPACE, {}, true);
  Release(VK_SPACE);
  EXPECT_EQ(CountLogged("click Один"), 1);
}

TEST_F(PlatformTest, OnlyTheFinalReleaseOfAHeldKeyRaisesKeyUp) {
  FocusAndClearLog(form->Buttons[0]);
  // A held key can arrive as pairs of release and press, both marked as repeats. Each press also
  // moves the focus, so three rounds pass through all three buttons and end on the first.
  for (int i = 0; i < 3; ++i) {
    Release(VK_RIGHT, {}, true);
    Press(VK_RIGHT, {}, true);
  }
  Release(VK_RIGHT);
  // The entries of all three buttons are added up, because it does not matter here which one had
  // the focus. The 39 is VK_RIGHT.
  EXPECT_EQ(CountLogged("keyup 39 Один") + CountLogged("keyup 39 Два") + CountLogged("keyup 39 Три"), 1);
}

// ---- Pointer ----

TEST_F(PlatformTest, PointerPressFocusesThenClicks) {
  FocusAndClearLog(form->Buttons[0]);
  form->PointerDown(form->Buttons[2]);
  EXPECT_EQ(form->ActiveControl(), form->Buttons[2]);
  form->PointerUp(form->Buttons[2]);
  EXPECT_EQ(CountLogged("click Три"), 1);
}

TEST_F(PlatformTest, PointerPressIsDroppedWhenTheFocusIsTakenBack) {
  FocusAndClearLog(form->Buttons[0]);
  Guard(form->Buttons[0]);
  // Focusing button 2 sets off button 0's guard, which takes the focus back. The release must then
  // click neither the button aimed at nor the one that kept the focus.
  form->PointerDown(form->Buttons[2]);
  form->PointerUp(form->Buttons[2]);
  EXPECT_EQ(form->ActiveControl(), form->Buttons[0]);
  EXPECT_EQ(CountLogged("click Три"), 0);
  EXPECT_EQ(CountLogged("click Один"), 0);
}

// ---- Editor ----

TEST_F(PlatformTest, EditorSeesEveryPressButTabBeforeItMovesTheCaret) {
  form->Memo->SetSelStart(0);
  FocusAndClearLog(form->Memo);
  // -1 is no caret position, so a handler that never ran cannot be mistaken for one that saw the
  // caret at 0.
  int caretSeen = -1;
  form->Memo->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { caretSeen = form->Memo->SelStart(); };
  int keyUpCaret = -1;
  form->Memo->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { keyUpCaret = form->Memo->SelStart(); };
  Tap(VK_RIGHT);
  EXPECT_EQ(caretSeen, 0) << "OnKeyDown runs before the editor's own handling";
  EXPECT_EQ(keyUpCaret, 1) << "OnKeyUp runs after it";
  caretSeen = -1;
  Press(VK_RIGHT, {}, true);
  EXPECT_EQ(caretSeen, 1) << "auto-repeats are presses too";
  Press(VK_TAB);
  EXPECT_EQ(form->ActiveControl(), form->List) << "Tab leaves the editor for the next tab stop";
}

TEST_F(PlatformTest, ReadOnlyEditorMovesTheCaretAndKeepsItsText) {
  const AnsiString text = form->Memo->Text();
  const int firstLine = static_cast<int>(Ansi("Съешь же ещё этих мягких").size());
  // One byte for each of the 24 characters: the offsets below rely on it. With the CR LF after
  // them, the second line starts at 26.
  ASSERT_EQ(firstLine, 24);
  FocusAndClearLog(form->Memo);
  form->Memo->SetSelStart(firstLine);
  Tap(VK_RIGHT);
  EXPECT_EQ(form->Memo->SelStart(), firstLine + 2) << "a CR LF pair is one step";
  Tap(VK_LEFT);
  EXPECT_EQ(form->Memo->SelStart(), firstLine);
  // These are keys that would change an editable text: a letter, Enter, Backspace and Space.
  for (WORD key : {WORD('A'), WORD(VK_RETURN), WORD(VK_BACK), WORD(VK_SPACE)}) Tap(key);
  EXPECT_EQ(form->Memo->Text(), text);
  EXPECT_EQ(form->Memo->SelStart(), firstLine) << "Enter and other keys leave the caret alone";
  form->Memo->SetSelStart(3);
  Tap(VK_DOWN);
  // The exact column is left open: the caret must be at 26 or beyond and at least two bytes before
  // the end of the text.
  EXPECT_GT(form->Memo->SelStart(), firstLine + 1) << "Down goes to the second line";
  EXPECT_LE(form->Memo->SelStart(), static_cast<int>(text.size()) - 2);
  Tap(VK_HOME);
  EXPECT_EQ(form->Memo->SelStart(), firstLine + 2);
}

TEST_F(PlatformTest, SelectionOperationsCountBytes) {
  TMemo* m = form->Memo;
  m->SetText(Ansi("мама\r\nмыла"));
  // The text has 4 + 2 + 4 = 10 bytes. Five bytes from offset 2 take ма, both bytes of the line
  // break and м.
  m->SetSelStart(2);
  EXPECT_EQ(m->SelLength(), 0);
  m->SetSelLength(5);
  EXPECT_EQ(m->SelText(), Ansi("ма\r\nм"));
  // One byte takes the place of five, which leaves 6, and the caret stands after it at 3. The
  // length of 100 asked for next is then cut to the 3 bytes that remain.
  m->SetSelText(Ansi("X"));
  EXPECT_EQ(m->Text(), Ansi("маXыла"));
  EXPECT_EQ(m->SelStart(), 3);
  EXPECT_EQ(m->SelLength(), 0);
  m->SetSelLength(100);
  EXPECT_EQ(m->SelText(), Ansi("ыла")) << "a selection never passes the end";

  m->Lines()->Clear();
  m->Lines()->Add(Ansi("раз"));
  m->Lines()->Add("");
  // Add ends each line with CR LF, an empty one too, so the text has 3 + 2 + 2 = 7 bytes, yet
  // counts as two lines.
  EXPECT_EQ(m->Text(), Ansi("раз\r\n\r\n"));
  EXPECT_EQ(m->SelStart(), static_cast<int>(m->Text().size())) << "Add leaves the caret at the very end";
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->Lines()->Get(0), Ansi("раз"));
}

TEST_F(PlatformTest, SelectInOneStepEndsAsStartThenLength) {
  struct Case {
    int start, length;
    const char* why;
  };
  const Case cases[] = {
      {2, 3, "inside the text"},         {0, 0, "nothing, at the start"},
      {6, 0, "the caret before a break"}, {4, 100, "a length past the end stops there"},
      {100, 2, "a start past the end"},   {-3, 2, "a start before the beginning"},
      {3, -1, "a negative length"},       {10, 0, "the very end"},
  };
  TMemo* m = form->Memo;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    m->SetText(Ansi("мама\r\nмыла"));
    m->SetSelStart(5);
    m->SetSelLength(2);
    m->SetSelLength(0);
    m->SetSelStart(c.start);
    m->SetSelLength(c.length);
    // The result of the two separate calls is the yardstick for Select, so the cases need no
    // expected numbers, even for starts and lengths out of range.
    int start = m->SelStart(), length = m->SelLength();
    // A Select that did nothing would leave 7 and 1 behind and be noticed.
    m->SetSelStart(7);  // somewhere else, selecting
    m->SetSelLength(1);
    m->Select(c.start, c.length);
    EXPECT_EQ(m->SelStart(), start);
    EXPECT_EQ(m->SelLength(), length);
  }
}

// ---- List ----

TEST_F(PlatformTest, ListKeepsOrderAndReportsBadIndexes) {
  TListBox* l = form->List;
  EXPECT_EQ(l->ItemIndex(), -1);
  EXPECT_EQ(l->Items()->Get(2), Ansi("гамма"));
  // With three items, -1 and 3 are the nearest indexes outside the valid 0 to 2.
  for (int bad : {-1, 3}) {
    try {
      l->Items()->Get(bad);
      // Reached only if Get returned instead of throwing.
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message, "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
}

TEST_F(PlatformTest, ListSeesEnterAndMovesItsSelectionAfterOnKeyDown) {
  FocusAndClearLog(form->Buttons[0]);
  // -1 already means that no item is chosen, so the start value is -2, which shows whether the
  // handler ran at all.
  int indexSeen = -2;
  form->List->OnKeyDown = [&](TObject*, WORD&, TShiftState) { indexSeen = form->List->ItemIndex(); };
  form->List->SetFocus();
  EXPECT_TRUE(Logged("enter List"));
  Press(VK_DOWN);
  EXPECT_EQ(indexSeen, -1);
  EXPECT_EQ(form->List->ItemIndex(), 0);
  // The first press chose item 0; these three go to 1, to 2, and then stay at 2.
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(form->List->ItemIndex(), 2) << "stops at the last item";
  Press(VK_UP);
  EXPECT_EQ(form->List->ItemIndex(), 1);
  indexSeen = -2;
  Press(VK_RETURN);
  EXPECT_EQ(indexSeen, 1) << "Enter reaches the list's OnKeyDown";
  form->List->Items()->Clear();
  EXPECT_EQ(form->List->ItemIndex(), -1);
}

// ---- Activation ----

TEST_F(PlatformTest, ActivateRunsOnceAndFocusesTheFirstTabStop) {
  int runs = 0;
  form->OnActivate = [&](TObject*) { ++runs; };
  form->log.clear();
  form->Activate();
  form->Activate();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form->ActiveControl(), form->Buttons[0]);
}

TEST_F(PlatformTest, FocusRequestInActivateDropsTheMoveToTheFirstTabStop) {
  // The handler runs before the form moves the focus to its first tab stop, and a focus asked for
  // in the handler wins.
  form->OnActivate = [&](TObject*) { form->List->SetFocus(); };
  form->log.clear();
  form->Activate();
  EXPECT_EQ(form->ActiveControl(), form->List);
  EXPECT_FALSE(Logged("enter Один"));
}

// ---- Errors ----

TEST_F(PlatformTest, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  // The title is put before each message shown, so the expected texts below begin with it.
  Application->Title = "fivekeys";
  form->Buttons[0]->OnClick = [](TObject*) { throw Exception(Ansi("Сбой")); };
  // An exception from the standard library has to be caught and shown just like the component
  // library's own Exception.
  form->Buttons[1]->OnClick = [](TObject*) { throw std::runtime_error("plain"); };
  form->Buttons[0]->SetFocus();
  Press(VK_RETURN);
  form->Buttons[1]->SetFocus();
  Press(VK_RETURN);
  EXPECT_EQ(ShownErrors(), (std::vector<std::string>{"fivekeys: Сбой", "fivekeys: plain"}));
  form->log.clear();
  form->Buttons[2]->SetFocus();
  Press(VK_RETURN);
  EXPECT_TRUE(Logged("click Три")) << "input still works after an error";
}

// Guards nest (the door's around a scan step, the form's around the key the step taps): what an inner one
// catches waits until the outermost is left, and the outer action goes on meanwhile.
TEST_F(PlatformTest, ANestedGuardShowsWhatItCaughtOnceTheOutermostIsLeft) {
  Application->Title = "fivekeys";
  std::vector<std::string> shownInside;
  bool wentOn = false;
  form->Guard([&] {
    form->Guard([] { throw Exception("inner"); });
    // Copied while the outer guard is still active; a look after it has ended would find the error
    // already shown.
    shownInside = ShownErrors();
    wentOn = true;
  });
  EXPECT_TRUE(wentOn) << "the outer action goes on after the inner error";
  EXPECT_EQ(shownInside, std::vector<std::string>{}) << "no box while input is still handled";
  EXPECT_EQ(ShownErrors(), std::vector<std::string>{"fivekeys: inner"});
}

// ---- The input door: its timer and its guard ----

// A key with no map passes as its own code: the backend's Return, as Enter.
constexpr int kEnter = 0x01000004;

// The door's clock in these tests: a number the test sets.
TClock testNow = 0;
// The door is handed this function and not a number, so a test moves the door's time just by
// setting testNow.
TClock TestNow() { return testNow; }

// A taker that steps every second and throws from the call it is told to.
class TTestTaker : public TKeyTaker {
 public:
  std::string throwsIn;  // "Press", "Release", "Passed" or "Tick"; empty: none
  // Empty while no step waits.
  std::optional<TClock> due;
  int ticks = 0;

  // True keeps the key from the form. Enter is not kTaken, so it goes on to the form and the door
  // then calls Passed.
  bool Press(int key, bool, TClock) override {
    Raise("Press");
    return key == kTaken;
  }
  bool Release(int key, TClock) override {
    Raise("Release");
    return key == kTaken;
  }
  void Passed(TClock) override { Raise("Passed"); }
  void Tick(TClock now) override {
    // A tick that comes too early does nothing, so ticks counts just the steps that were due.
    if (!due || now < *due) return;
    ++ticks;
    // Moved on before Raise can throw. The other way round, a throwing step would leave its old
    // deadline standing, and the timer could not be checked for the next step.
    due = now + 1000;
    Raise("Tick");
  }
  std::optional<TClock> NextDeadline() const override { return due; }
  static constexpr int kTaken = 0x01000100;  // the taker's switch

 private:
  void Raise(const std::string& call) {
    if (call == throwsIn) throw Exception(Ansi("сбой в " + call));
  }
};

// Puts a door in front of the demo form. A key enters with the backend's code, the program's own
// code and a time, and what the door lets through reaches button Один, which has the focus at the
// start.
class DoorTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Application->Title = "fivekeys";
    // testNow is global and would otherwise still hold the last test's time.
    testNow = 0;
    door.SetClock(TestNow);
    door.SetTarget(form);
    form->Buttons[0]->SetFocus();
    form->log.clear();
  }
  void TearDown() override {
    // The door has to let go of the form before the base class deletes it.
    door.SetTarget(nullptr);
    PlatformTest::TearDown();
  }
  void DoorTap(int key, WORD own) {
    // Every event comes one unit later than the one before, so a press and its release never share
    // a time.
    door.Press(key, own, {}, false, ++testNow);
    door.Release(key, own, {}, false, ++testNow);
  }
  // Needs a door with a target, since Timer() is null without one.
  std::optional<TClock> TimerDue() { return door.Timer()->When(); }

  TInputDoor door;
};

// The door sets its own timer after every press, release and tick, for whatever waits first; firing it
// ticks the door on the door's clock. Without a target there is no timer; once the window closed, nothing
// comes in and nothing waits.
TEST_F(DoorTest, TheDoorSetsItsTimerForWhatWaitsFirst) {
  door.SetSteadyHand({.hold = 200});
  EXPECT_EQ(TimerDue(), std::nullopt) << "nothing waits yet";
  // The assignment inside the call sets the clock and the event's time to the same value. 1000 +
  // 200 gives the deadline 1200.
  door.Press(kEnter, VK_RETURN, {}, false, testNow = 1000);
  EXPECT_EQ(TimerDue(), 1200) << "a press held back for its hold time";
  door.Release(kEnter, VK_RETURN, {}, false, testNow = 1100);
  EXPECT_EQ(TimerDue(), std::nullopt) << "let go before its time: nothing waits";

  door.Press(kEnter, VK_RETURN, {}, false, testNow = 2000);
  // Exactly the deadline, 2000 + 200. Fire is given no time, so the door has to ask its own clock.
  testNow = 2200;
  door.Timer()->Fire();
  EXPECT_TRUE(Logged("click Один")) << "the timer let the held-back press go on, at the door's clock";
  EXPECT_EQ(TimerDue(), std::nullopt);
  door.Release(kEnter, VK_RETURN, {}, false, testNow = 2300);

  TTestTaker taker;
  taker.due = 5000;
  door.SetTaker(&taker);
  EXPECT_EQ(TimerDue(), 5000) << "a taker given: its step";
  // Two things wait now: the key until 4500 + 200 = 4700 and the taker until 5000. The timer has
  // to take the earlier.
  door.Press(kEnter, VK_RETURN, {}, false, testNow = 4500);
  EXPECT_EQ(TimerDue(), 4700) << "the held-back press comes first";
  testNow = 4700;
  door.Timer()->Fire();
  EXPECT_EQ(TimerDue(), 5000) << "then the taker's step";
  testNow = 5000;
  door.Timer()->Fire();
  EXPECT_EQ(taker.ticks, 1);
  EXPECT_EQ(TimerDue(), 6000) << "set again after the tick, for the taker's next step";
  door.Release(kEnter, VK_RETURN, {}, false, testNow = 5100);

  // This press would go on at 5400, and the taker's step is due at 6000. Close has to drop both.
  door.Press(kEnter, VK_RETURN, {}, false, testNow = 5200);
  door.Close();
  EXPECT_EQ(TimerDue(), std::nullopt) << "closed: nothing waits";
  EXPECT_EQ(door.NextDeadline(), std::nullopt);
  form->log.clear();
  // 9000 lies past both deadlines, so a door still open would act here.
  door.Tick(testNow = 9000);
  DoorTap(kEnter, VK_RETURN);
  EXPECT_EQ(taker.ticks, 1) << "no step after the window closed";
  EXPECT_TRUE(form->log.empty()) << "no key after the window closed";

  // The taker is a local of this test and is destroyed before the door, so the door must give it
  // up first.
  door.SetTaker(nullptr);
  door.SetTarget(nullptr);
  EXPECT_EQ(door.Timer(), nullptr) << "the timer goes with the target";
  door.SetTarget(form);
}

struct ThrowCase {
  std::string throwsIn;  // the taker's call that throws; empty: the held-back press's handler
  std::vector<std::string> shown;
  const char* why;
};

// Whatever the door calls into the program runs inside the form's guard, as a key press does: what it
// throws is shown in the error box, once, and the program goes on — the door's timer is set again and
// the next key works.
TEST_F(DoorTest, WhatAHeldBackPressOrAStepThrowsIsShownAndTheProgramGoesOn) {
  const ThrowCase cases[] = {
      {"", {"fivekeys: сбой в нажатии"}, "a held-back press whose handler raises"},
      {"Tick", {"fivekeys: сбой в Tick"}, "a scan step"},
      {"Passed", {"fivekeys: сбой в Passed", "fivekeys: сбой в Passed"},
       "the taker told of a key the form handled, after its press and after its release"},
      {"Press", {"fivekeys: сбой в Press"}, "the taker looking at a press"},
      {"Release", {"fivekeys: сбой в Release"}, "the taker looking at a release"},
  };
  for (const ThrowCase& c : cases) {
    SCOPED_TRACE(c.why);
    ShownErrors().clear();
    TTestTaker taker;
    taker.throwsIn = c.throwsIn;
    // In the first case testNow starts at 0: the step is due at 1000, the press comes at 1, goes
    // on at 201 and is released at 202, and the tick at 1000 moves the step to 2000.
    taker.due = testNow + 1000;
    door.SetTaker(&taker);
    door.SetSteadyHand({.hold = 200});
    form->Buttons[0]->SetFocus();
    // The handler refers to the case at hand, so it is set anew in each round and taken off after
    // the loop.
    form->Buttons[0]->OnClick = [&](TObject*) {
      if (c.throwsIn.empty()) throw Exception(Ansi("сбой в нажатии"));
    };
    door.Press(kEnter, VK_RETURN, {}, false, ++testNow);
    door.Tick(testNow += 200);  // the held-back press goes on
    door.Release(kEnter, VK_RETURN, {}, false, ++testNow);
    door.Tick(testNow = *taker.due);  // the taker's step
    EXPECT_EQ(ShownErrors(), c.shown);
    EXPECT_EQ(TimerDue(), taker.due) << "the timer is set again for the taker's next step";

    // With a quiet taker and no hold time, the tap acts at once and needs no tick.
    taker.throwsIn.clear();
    door.SetSteadyHand({});
    form->log.clear();
    form->Buttons[1]->SetFocus();
    DoorTap(kEnter, VK_RETURN);
    EXPECT_TRUE(Logged("click Два")) << "input still works after the error";
    // The taker ends with this round, so the door may not keep it.
    door.SetTaker(nullptr);
  }
  form->Buttons[0]->OnClick = nullptr;
}

// ---- What reaches the peer ----

// Peers that count what they are told, so a test sees which changes reach the screen.
class TCountingBackend : public TBackend {
 public:
  // Counts by method name over all peers together, not per control. Each peer holds a reference to
  // this map, so the backend has to outlive the controls made with it.
  std::map<std::string, int> calls;

  std::unique_ptr<TPeer> CreatePeer(TControl*, TControlKind) override {
    return std::make_unique<Peer>(calls);
  }
  int PixelsPerInch() override { return 96; }
  void Run(TForm*) override {}
  void Quit() override {}
  void ShowError(const AnsiString&, const AnsiString&) override {}

 private:
  struct Peer : TPeer {
    explicit Peer(std::map<std::string, int>& calls) : calls(calls) {}
    void SetBounds(int, int, int, int) override { ++calls["SetBounds"]; }
    void SetCaption(const AnsiString&) override { ++calls["SetCaption"]; }
    void SetItems(const std::vector<AnsiString>&) override { ++calls["SetItems"]; }
    void SetItemIndex(int) override { ++calls["SetItemIndex"]; }
    void AddItem(const AnsiString&) override { ++calls["AddItem"]; }
    void SetSelection(int, int) override { ++calls["SetSelection"]; }
    void ReplaceText(int, int, const AnsiString&) override { ++calls["ReplaceText"]; }
    void SetFont(const TFont&) override { ++calls["SetFont"]; }
    void SetReadOnly(bool) override { ++calls["SetReadOnly"]; }
    void SetVerticalScrollBar(bool) override { ++calls["SetVerticalScrollBar"]; }
    void SetItemHeight(int) override { ++calls["SetItemHeight"]; }
    std::map<std::string, int>& calls;
  };
};

// A handler that sets the same state several times, as the keys' handlers do (a replaced selection,
// collapsed, moved, set again; a list emptied and refilled): the peer hears the end state once, when the
// input has been handled, so a screen reader hears one event per change. Outside input, at once.
TEST(PeerCallsTest, WhileInputIsHandledThePeerHearsTheEndStateOnce) {
  // Put back at the end for the tests that follow. The inner block makes the form and its peers go
  // before that, and before the counting backend itself goes.
  TBackend& previous = Backend();
  TCountingBackend backend;
  SetBackend(&backend);
  {
    TDemoForm form;
    form.Show();
    TMemo* m = form.Memo;
    TListBox* l = form.List;
    m->SetText(Ansi("мама мыла"));
    // The text has 9 bytes, so the caret stands at its end. The handler adds раму there and then
    // selects those 4 new bytes.
    m->SetSelStart(9);
    form.Buttons[0]->SetFocus();
    form.Buttons[0]->OnClick = [&](TObject*) {
      m->SetSelText(Ansi("раму"));
      m->SetSelLength(0);
      m->SetSelStart(9);
      m->SetSelLength(4);
      l->Items()->Clear();
      l->Items()->Add("a");
      l->Items()->Add("b");
      l->SetItemIndex(1);
    };
    // Building and filling the form made calls as well, and they must not count.
    backend.calls.clear();
    form.KeyDown(VK_RETURN, {}, false);
    EXPECT_EQ(backend.calls["ReplaceText"], 1);
    EXPECT_EQ(backend.calls["SetSelection"], 1) << "four assignments, one selection shown";
    EXPECT_EQ(backend.calls["SetItems"], 1) << "emptied and refilled: one refill";
    // The new items travel in the one SetItems call, so none is sent singly.
    EXPECT_EQ(backend.calls["AddItem"], 0);
    EXPECT_EQ(backend.calls["SetItemIndex"], 1) << "the chosen item, after the refill";
    EXPECT_EQ(m->Text(), Ansi("мама мылараму"));
    EXPECT_EQ(m->SelStart(), 9);
    EXPECT_EQ(m->SelLength(), 4);

    backend.calls.clear();
    m->SetSelStart(1);
    EXPECT_EQ(backend.calls["SetSelection"], 1) << "outside input the peer hears at once";
    // Here the new item goes out alone, without a refill of the whole list.
    l->Items()->Add("c");
    EXPECT_EQ(backend.calls["AddItem"], 1);
    EXPECT_EQ(backend.calls["SetItems"], 0);
  }
  SetBackend(&previous);
}

TEST(PeerCallsTest, AValueThePeerShowsAlreadyIsNotSentAgain) {
  TBackend& previous = Backend();
  TCountingBackend backend;
  SetBackend(&backend);
  {
    TGroupBox box(nullptr);
    TListBox list(nullptr);
    TMemo memo(nullptr);
    TFont big;
    big.Height = -20;
    struct Case {
      const char* call;
      std::function<void()> act;
      int sent;
      const char* why;
    };
    // The order of the cases matters, because each starts from the state the ones before it left.
    // "The same caption again" sends nothing only because the case above has just set that
    // caption.
    const Case cases[] = {
        {"SetCaption", [&] { box.SetCaption(Ansi("Раскладка")); }, 1, "a new caption"},
        {"SetCaption", [&] { box.SetCaption(Ansi("Раскладка")); }, 0, "the same caption again"},
        {"SetCaption", [&] { box.SetCaption(""); }, 1, "back to empty"},
        {"SetBounds", [&] { box.SetBounds(1, 2, 3, 4); }, 1, "new bounds"},
        {"SetBounds", [&] { box.SetBounds(1, 2, 3, 4); }, 0, "the same bounds again"},
        {"SetBounds", [&] { box.SetWidth(5); }, 1, "one side changed"},
        {"SetItems", [&] { list.Items()->Clear(); }, 0, "clearing a list that is empty"},
        {"SetItems", [&] { list.Items()->Add("a"), list.Items()->Clear(); }, 1, "clearing a list with items"},
        {"SetItemIndex", [&] { list.SetItemIndex(-1); }, 0, "no item chosen, none chosen again"},
        {"SetItemIndex", [&] { list.Items()->Add("b"), list.SetItemIndex(0); }, 1, "an item chosen"},
        {"SetItemIndex", [&] { list.SetItemIndex(0); }, 0, "the same item again"},
        {"SetItems", [&] { list.Items()->Clear(); }, 1, "clearing drops the chosen item too"},
        {"SetItemIndex", [&] { list.SetItemIndex(0); }, 0, "an index past the items is none, as already"},
        {"SetFont", [&] { box.SetFont(big); }, 1, "a font of its own"},
        {"SetFont", [&] { box.SetFont(big); }, 0, "the same font again"},
        {"SetReadOnly", [&] { memo.SetReadOnly(true); }, 1, "made read-only"},
        {"SetReadOnly", [&] { memo.SetReadOnly(true); }, 0, "read-only again"},
        {"SetVerticalScrollBar", [&] { memo.SetScrollBars(TScrollStyle::ssNone); }, 0, "no bars, as already"},
        {"SetVerticalScrollBar", [&] { memo.SetScrollBars(TScrollStyle::ssVertical); }, 1, "a vertical bar"},
        {"SetItemHeight", [&] { list.SetItemHeight(16); }, 0, "the height it has"},
        {"SetItemHeight", [&] { list.SetItemHeight(20); }, 1, "a new height"},
    };
    for (const Case& c : cases) {
      backend.calls.clear();
      c.act();
      // Only the call named in the case is counted; the others an action makes, such as adding an
      // item before the list is cleared, are not looked at.
      EXPECT_EQ(backend.calls[c.call], c.sent) << c.why;
    }
    // The last index asked for was 0 in an emptied list, which counts as none. The width comes
    // from SetWidth, which changed one side of the bounds set before.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(box.Width(), 5);
  }
  SetBackend(&previous);
}

}  // namespace

namespace {
// A form that reads its own global while it is built, as a form may.
struct TSelfAwareForm;
// Declared while the type is still incomplete, because the form's constructor has to read it.
TSelfAwareForm* SelfAware = nullptr;
struct TSelfAwareForm : TForm {
  // Keeps what the global held during construction, to be compared later with the finished form's
  // address.
  TSelfAwareForm() : globalWhileBuilt(reinterpret_cast<void*>(SelfAware)) {}
  void* globalWhileBuilt;
};
struct TFailingForm : TForm {
  TFailingForm() { throw Exception("no window"); }
};
TFailingForm* Failing = nullptr;

TEST(ApplicationTest, CreateFormSetsTheGlobalBeforeTheFormIsBuilt) {
  // The global must point to the form's memory before the constructor runs. Assigning the result
  // of a plain new would come too late and leave globalWhileBuilt null.
  Application->CreateForm(SelfAware);
  EXPECT_EQ(SelfAware->globalWhileBuilt, static_cast<void*>(SelfAware));
  EXPECT_EQ(Application->MainForm(), SelfAware);
  // The error has to reach the caller, and a global set ahead of construction has to be cleared
  // again on the way out.
  EXPECT_THROW(Application->CreateForm(Failing), Exception);
  EXPECT_EQ(Failing, nullptr) << "a form that could not be built leaves no global behind";
  Application->DestroyForms();
  // The form is gone by now, so the global must not go on pointing to it.
  SelfAware = nullptr;
}
}  // namespace

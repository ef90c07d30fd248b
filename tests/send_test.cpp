// Sending the text into another window: the keysyms of a text and the plan of key events on a map
// given as a table (KeyPlan.*), a virtual keyboard's map (Keymap.*), what the window says of the target and of a failed send (Sending.*),
// and the window with a sender that records (SendingWindowTest.*).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyPlan.h"
#include "Keymap.h"
#include "ProgramFixture.h"
#include "Sender.h"
#include "Sending.h"
#include "Settings.h"
#include "SettingsFile.h"

namespace {

// ---- The keysyms of a text ----

TEST(KeyPlan, KeysymOfACharacter) {
  // A want of 0 means the character gives no keysym and so no key event. Above Latin-1 the keysym
  // is 0x01000000 plus the code point: ё is U+0451, hence 0x01000451. Latin-1 characters that can
  // be typed keep their bare number, so the rows on both sides of 0x7f and 0xa0 pin where one rule
  // ends and the next begins.
  struct Case {
    char32_t code;
    TKeysym want;
    const char* why;
  } const cases[] = {
      {U'a', 0x61, "ASCII is its own keysym"},
      {U' ', 0x20, "a space is typed"},
      {U'~', 0x7e, "the last ASCII character"},
      {U'\n', kKeysymReturn, "a line break is Return"},
      {U'\t', kKeysymTab, "a tab is Tab"},
      {U'\r', 0, "CR is dropped: CR LF is one break"},
      {0x7f, 0, "DEL is a control character"},
      {0x9f, 0, "C1 controls are not typed"},
      {0xa0, 0xa0, "no-break space: Latin-1 keysym"},
      {U'«', 0xab, "Latin-1 punctuation keeps its own number"},
      {U'ё', 0x01000451, "Cyrillic: the Unicode keysym"},
      {U'Я', 0x0100042f, "a capital too"},
      {U'…', 0x01002026, "outside Latin-1 and Cyrillic alike"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysymOf(c.code), c.want) << c.why;
}

TEST(KeyPlan, KeysymsOfAText) {
  // The CR yields nothing and the LF yields Return, so four characters become three keysyms.
  EXPECT_EQ(KeysymsOf("а\r\nb", false), (std::vector<TKeysym>{0x01000430, kKeysymReturn, 'b'}));
  EXPECT_EQ(KeysymsOf("a", true), (std::vector<TKeysym>{'a', kKeysymReturn})) << "Return after the text";
  // 0xff can't begin a UTF-8 sequence, and 0xd0 begins a two-byte one that z doesn't continue.
  // Both bytes are dropped, but z must survive: a decoder that swallowed it as the second byte
  // would lose a good letter.
  EXPECT_EQ(KeysymsOf("a\xff\xd0z", false), (std::vector<TKeysym>{'a', 'z'})) << "bytes that are not UTF-8";
  EXPECT_EQ(KeysymsOf("", true), (std::vector<TKeysym>{kKeysymReturn}));
}

// ---- The plan on a map ----

using K = TKeyStep::TKind;
// Both are 0x01000000 plus the code point, U+0430 and U+0431. UsMap has neither, so typing them
// takes a spare key code.
constexpr TKeysym kA = 0x01000430, kB = 0x01000431;  // а, б: not on the map below

// A keysym that isn't in the table gives a default TKeyPlace, which PlanKeys takes as "not on the
// map". The entries hold the key code and whether Shift is needed, so 'a' and 'A' share code 38.
TKeyPlace UsMap(TKeysym k) {
  static const std::map<TKeysym, TKeyPlace> map = {
      {'a', {38, false}}, {'A', {38, true}}, {'1', {10, false}}, {kKeysymReturn, {36, false}}};
  auto it = map.find(k);
  return it == map.end() ? TKeyPlace{} : it->second;
}

TEST(KeyPlan, StepsOnAMap) {
  struct Case {
    std::vector<TKeysym> keysyms;
    // Key codes the plan may borrow for keysyms the map lacks. With an empty list such a keysym
    // can't be typed at all.
    std::vector<unsigned> spares;
    std::vector<TKeyStep> want;
    // Counts the keysyms the steps type, not the steps: the second case takes five steps for three
    // keysyms, and the last stops at 1 of 3, leaving out even the final 'a' that the map does
    // have.
    std::size_t planned;
    const char* why;
  } const cases[] = {
      {{'a', 'A', kKeysymReturn}, {200}, {{K::Tap, 38, 'a'}, {K::Tap, 38, 'A', true}, {K::Tap, 36, kKeysymReturn}}, 3,
       "keys of the map, Shift for the second level, no spare touched"},
      {{kA, '1', kA}, {200, 201},
       {{K::Map, 200, kA}, {K::Tap, 200, kA}, {K::Tap, 10, '1'}, {K::Tap, 200, kA}, {K::Unmap, 200, 0}}, 3,
       "a keysym the map lacks is mapped once and given back at the end"},
      {{kA, kB, kA}, {200, 201},
       {{K::Map, 200, kA}, {K::Tap, 200, kA}, {K::Map, 201, kB}, {K::Tap, 201, kB}, {K::Tap, 200, kA},
        {K::Unmap, 200, 0}, {K::Unmap, 201, 0}},
       3, "each keysym keeps a spare of its own while there are enough"},
      {{kA, kB, kA}, {200},
       {{K::Map, 200, kA}, {K::Tap, 200, kA}, {K::Map, 200, kB}, {K::Tap, 200, kB}, {K::Map, 200, kA},
        {K::Tap, 200, kA}, {K::Unmap, 200, 0}},
       3, "one spare for two keysyms: it is given each in turn"},
      {{'a', kA, 'a'}, {}, {{K::Tap, 38, 'a'}}, 1, "no spare: the plan stops before the keysym it cannot type"},
  };
  for (const Case& c : cases) {
    TKeyPlan plan = PlanKeys(c.keysyms, UsMap, c.spares);
    // The whole list is compared, so order counts: a Map has to come before the first Tap that
    // relies on it, and the Unmaps come last.
    EXPECT_EQ(plan.steps, c.want) << c.why;
    EXPECT_EQ(plan.planned, c.planned) << c.why;
  }
}

TEST(KeyPlan, TheSpareUsedLongestAgoGivesWay) {
  // Steps 0 to 4 are map 200, tap 200, map 201, tap 201, tap 200. The second tap of а makes 201
  // the spare that has rested longest, though 200 was mapped first, so the fourth keysym takes
  // 201. Its map and tap and the two unmaps bring the total to nine.
  TKeyPlan plan = PlanKeys({kA, kB, kA, 0x01000432}, UsMap, {200, 201});
  // Asserted, not expected, because the next line indexes into the steps.
  ASSERT_EQ(plan.steps.size(), 9u);
  EXPECT_EQ(plan.steps[5], (TKeyStep{K::Map, 201, 0x01000432})) << "б was used before а's second tap";
}

// ---- A virtual keyboard's own map ----

TEST(Keymap, OneKeyForEachKeysymOnItsFirstLevel) {
  // а comes twice but gets one key, so Return, fourth in the list, has code 3.
  TKeymap map = MakeKeymap({kA, 'a', kA, kKeysymReturn});
  EXPECT_EQ(map.keycode, (std::map<TKeysym, unsigned>{{kA, 1}, {'a', 2}, {kKeysymReturn, 3}}))
      << "evdev codes from 1, in first-use order, one per keysym";
  struct Case {
    // Text the keymap must contain. Key names carry XKB's number: code 1 is K9 and code 3 is K11,
    // so a fourth key would be K12, which is looked for below.
    const char* part;
    const char* why;
  } const cases[] = {
      {"<K9> = 9;", "XKB's code is the evdev one plus 8"},
      {"key <K9> { [ 0x01000430 ] };", "the Unicode keysym by number, on the first level"},
      {"key <K11> { [ 0x0000ff0d ] };", "Return as any other keysym"},
      {"xkb_types \"text\" { include \"complete\" };", "the compositor's own types and compatibility"},
  };
  for (const Case& c : cases) EXPECT_NE(map.text.find(c.part), std::string::npos) << c.why << "\n" << map.text;
  EXPECT_EQ(map.text.find("<K12>"), std::string::npos) << "no key more than the keysyms need";
}

// ---- The setting ----

// [send] enter shares its key with [input] enter: each section's line sets its own.
TEST(SendSettings, EnterInEachSectionIsItsOwn) {
  // The function turns a key's name into its code, with 0 for a name it doesn't know. F5 is the
  // one name known here, as 5.
  TSettings settings([](const std::string& name) { return name == "F5" ? 5 : 0; });
  EXPECT_FALSE(settings.On("send-enter")) << "off unless asked";
  ReadSettingsFile(settings, "f.conf", "[send]\nenter = on\n[input]\nenter = F5\n[send]\nenter = F5\n");
  EXPECT_TRUE(settings.On("send-enter"));
  EXPECT_EQ(settings.Keys("enter"), (std::vector<int>{5}));
  ASSERT_EQ(settings.Problems().size(), 1u) << "a key list is no on|off";
  EXPECT_NE(settings.Problems()[0].find("строка 6"), std::string::npos) << settings.Problems()[0];
  SettingProblem problem;
  EXPECT_TRUE(settings.SetOption("send-enter", "off", problem));
  EXPECT_FALSE(settings.On("send-enter"));
  EXPECT_EQ(settings.Keys("enter"), (std::vector<int>{5})) << "the command line's option is the send one";
}

// ---- What the window says ----

class FixedSender : public TSender {
 public:
  // Reports a change once: the flag is cleared as it is read, so a test sets it again for each
  // change.
  bool Follow() override { return std::exchange(changed, false); }
  bool HasTarget() const override { return target; }
  std::string TargetTitle() const override { return title; }
  bool OnlyClipboard() const override { return clipboard; }
  // Records the call even when the outcome is a failure, so `sent` counts tries, not successes.
  // The ⏎ mark stands for the Return asked for after the text.
  TSendOutcome Send(const std::string& utf8, bool pressEnter) override {
    sent.push_back(utf8 + (pressEnter ? "⏎" : ""));
    return outcome;
  }

  bool changed = false, target = true, clipboard = false;
  std::string title = "чат";
  // Left at its default this is a send that worked: the window tests rely on that to see the
  // editor emptied.
  TSendOutcome outcome;
  std::vector<std::string> sent;
};

TEST(Sending, TheTargetsLine) {
  FixedSender s;
  EXPECT_EQ(TargetLine(s, "чат"), "Отправить в окно «чат»");
  EXPECT_EQ(TargetLine(s, ""), "Отправить в окно без заголовка");
  s.target = false;
  EXPECT_EQ(TargetLine(s, ""), "Отправить: некуда");
  // The target is still absent here, so this is the clipboard line in place of "nowhere", not in
  // place of a window's title.
  s.clipboard = true;
  EXPECT_EQ(TargetLine(s, ""), "Отправить: в буфер обмена");
}

TEST(Sending, WhatAFailedSendSays) {
  using O = TSendOutcome::TKind;
  // The number in an outcome is how many characters got through, set against the total of 12
  // passed below. The same TargetGone thus reads differently at 0 and at 7.
  struct Case {
    TSendOutcome outcome;
    std::vector<std::string> says;
    const char* why;
  } const cases[] = {
      {{O::NoTarget, 0, {}}, {"некуда", "Запустите программу из окна", "Текст остался здесь"}, "what to do"},
      {{O::TargetGone, 0, {}}, {"закрыто", "ни одного знака", "Текст остался здесь"}, "nothing reached it"},
      {{O::TargetGone, 7, {}}, {"закрыто", "7 из 12"}, "part of it reached the window"},
      {{O::Refused, 0, {"no free key code"}}, {"«чат»", "no free key code", "Текст остался здесь"},
       "the desktop's reason"},
      {{O::OnClipboard, 0, {}}, {"буфер обмена", "Вставьте"}, "the clipboard instead"},
  };
  for (const Case& c : cases) {
    std::string message = SendProblem(c.outcome, "чат", 12);
    for (const std::string& part : c.says) EXPECT_NE(message.find(part), std::string::npos) << c.why << ": " << message;
  }
  EXPECT_EQ(SendProblem({O::Sent, 12, {}}, "чат", 12), "") << "a text that went out says nothing";
}

// ---- The window ----

class SendingWindowTest : public ProgramTest {
 protected:
  // Returns a plain pointer to a sender the window owns, good only while the window lives. It is
  // taken before the move, which leaves `sender` null. The setup lambda holds locals by reference,
  // so it has to run before Start returns.
  FixedSender* StartSending(bool enter = false, const std::string& save = "") {
    auto sender = std::make_unique<FixedSender>();
    FixedSender* kept = sender.get();
    Files files;
    files.text = "Первая строка\nвторая\n";
    Start(files, [&] {
      Form1->Extras = {KeyRole::Send};
      Form1->Sender = std::move(sender);
      Form1->SendEnter = enter;
      if (!save.empty()) Form1->Keep = {save, 500, false};
    });
    return kept;
  }
  std::string Info() const { return Utf8(Form1->Info->Caption()); }
};

TEST_F(SendingWindowTest, TheWholeTextGoesOutAndTheEditorIsEmptied) {
  FixedSender* s = StartSending(true);
  EXPECT_NE(Info().find("Отправить в окно «чат»"), std::string::npos) << Info();
  Click("ОТПРАВИТЬ");
  // The editor's text has CR LF breaks, as the next test shows, but the sender gets bare LF.
  EXPECT_EQ(s->sent, (std::vector<std::string>{"Первая строка\nвторая\n⏎"})) << "UTF-8, LF breaks, Return after";
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "ОТПРАВИТЬ") << "the focus stays where it was";
  EXPECT_TRUE(ShownErrors().empty());
  Click("ОТПРАВИТЬ");
  EXPECT_EQ(s->sent.size(), 1u) << "an empty editor sends nothing";
}

// A failed send keeps the text and says so once; the history, written before the send, holds the
// message once however many tries it takes.
TEST_F(SendingWindowTest, AFailedSendKeepsTheTextAndTheHistoryHoldsItOnce) {
  TempDir keep;
  FixedSender* s = StartSending(false, (keep.Path() / "kept.txt").string());
  s->outcome = {TSendOutcome::TKind::TargetGone, 3, {}};
  Click("ОТПРАВИТЬ");
  EXPECT_EQ(Text(), "Первая строка\r\nвторая\r\n");
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("закрыто"), std::string::npos) << ShownErrors()[0];
  // A default outcome lets the second try succeed with the text the first one kept.
  s->outcome = {};
  Click("ОТПРАВИТЬ");
  EXPECT_EQ(Text(), "");
  // ShownErrors keeps what was shown before, so an unchanged count of one means the successful
  // send added nothing.
  EXPECT_EQ(ShownErrors().size(), 1u) << "nothing more said";
  Click("д");
  Click("ОТПРАВИТЬ");
  // Called before the history is read, so that the file is looked at once the text is finished
  // with.
  Form1->FinishText();
  std::ifstream in(keep.Path() / "kept.history.txt", std::ios::binary);
  std::string history((std::istreambuf_iterator<char>(in)), {});
  const std::string first = Ansi("отправлен в окно «чат» ---\nПервая строка\nвторая\n");
  EXPECT_NE(history.find(first), std::string::npos) << history;
  // The first and the last match are at the same place, so there is just one, although this
  // message was sent twice.
  EXPECT_EQ(history.find(first), history.rfind(first)) << "the first message once: " << history;
  EXPECT_NE(history.find(Ansi("---\nд\n")), std::string::npos) << "the second after it: " << history;
  // Two tries of the first message and one of the second.
  EXPECT_EQ(s->sent.size(), 3u);
}

TEST_F(SendingWindowTest, TheTargetsLineFollowsTheDesktop) {
  FixedSender* s = StartSending();
  s->title = "почта";
  // Set after the title, so the look that sees the change also finds the new title.
  s->changed = true;
  // The window looks every so often: the loop runs until it has, or long past its time.
  QElapsedTimer waited;
  waited.start();
  // Events must be processed here or the window's own periodic look would not run. The ten-second
  // limit turns a missing update into a failed expectation instead of a hang.
  while (Info().find("почта") == std::string::npos && waited.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  EXPECT_NE(Info().find("Отправить в окно «почта»"), std::string::npos) << Info();
  // Position 0 means the caption begins with the statistics.
  EXPECT_EQ(Info().find(Utf8(StatisticsText())), 0u) << "the statistics stay as they were, above it";
  Click("ОТПРАВИТЬ");
  EXPECT_EQ(Utf8(FocusedKey()->AccessibleName()), "Отправить в окно «почта»") << "what a screen reader says of the key";
}

}  // namespace

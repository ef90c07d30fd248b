// The key map through the real Qt input path into the real window, and the door's steady-hand filter
// there; the settings themselves and the filter alone are in settings_test.cpp.
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "DoorKeys.h"
#include "InputSettings.h"
#include "KeyNames.h"
#include "ProgramFixture.h"
#include "QtPeers.h"
#include "Settings.h"

// The door's key numbers are Qt's, which the settings' names give on every system.
static_assert(kKeyEscape == Qt::Key_Escape && kKeyTab == Qt::Key_Tab && kKeyReturn == Qt::Key_Return &&
              kKeyEnter == Qt::Key_Enter && kKeyLeft == Qt::Key_Left && kKeyRight == Qt::Key_Right &&
              kKeyDown == Qt::Key_Down && kKeyF5 == Qt::Key_F5 && kKeySelect == Qt::Key_Select &&
              kKeyMediaPlay == Qt::Key_MediaPlay && kKeyMediaNext == Qt::Key_MediaNext &&
              kKeySpace == Qt::Key_Space && kKey1 == Qt::Key_1 && kKeyA == Qt::Key_A);

namespace {

// ---- The key map, through the real Qt input path into the real window ----

class KeyMapTest : public ProgramTest {
 protected:
  void TearDown() override {
    Configure({});  // the next test gets the defaults back
    ProgramTest::TearDown();
  }
  void Configure(const std::vector<std::string>& options) {
    TSettings settings(KeyByName);
    SettingProblem problem;
    for (const std::string& o : options) {
      std::size_t eq = o.find('=');
      ASSERT_TRUE(settings.SetOption(o.substr(2, eq - 2), o.substr(eq + 1), problem)) << problem.english;
    }
    ASSERT_TRUE(settings.Settle(problem)) << problem.english;
    ConfigureDoor(settings, Application->Door(), KeyByName("Space"));
  }
  void Send(QEvent::Type type, int key, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(static_cast<TQtPeer&>(Form1->Peer()).Widget(), &event);
  }
  void Tap(int key) {
    Send(QEvent::KeyPress, key);
    Send(QEvent::KeyRelease, key);
  }
};

struct MapCase {
  std::vector<std::string> options;
  std::vector<int> keys;  // tapped in turn, from the focus on "а"
  const char* text;
  const char* why;
};

TEST_F(KeyMapTest, MappedKeysDoWhatTheKeyTheyStandForDoes) {
  const MapCase cases[] = {
      {{}, {Qt::Key_Right, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}, "ббб", "defaults: Return, keypad Enter, Space"},
      {{"--right=Space", "--enter=1"}, {Qt::Key_Space, Qt::Key_1, Qt::Key_Return, Qt::Key_Right, Qt::Key_1}, "бб",
       "a switch box sending Space and 1: Return and Right are given away and do nothing"},
      {{"--enter=Enter", "--down=MediaNext", "--up=MediaPrevious", "--right=Forward"},
       {Qt::Key_MediaNext, Qt::Key_Forward, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Space}, "л",
       "a remote: keypad Enter and media keys; Return and Space no longer type"},
      {{"--enter=Return"}, {Qt::Key_Tab, Qt::Key_Return}, "а",
       "keys no action names pass as themselves: Tab is held back by the guard as before"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.why);
    Start();
    Configure(c.options);
    for (int key : c.keys) Tap(key);
    EXPECT_EQ(Text(), c.text);
    Stop();
  }
}

TEST_F(KeyMapTest, AHeldMappedEnterTypesPerRepeatUnlessRepeatIsOff) {
  for (bool repeat : {true, false}) {
    SCOPED_TRACE(repeat ? "repeat on" : "repeat off");
    Start();
    Configure({"--enter=F5", repeat ? "--repeat=on" : "--repeat=off"});
    Send(QEvent::KeyPress, Qt::Key_F5);
    for (int i = 0; i < 3; ++i) Send(QEvent::KeyPress, Qt::Key_F5, true);
    Send(QEvent::KeyRelease, Qt::Key_F5);
    EXPECT_EQ(Text(), repeat ? "аааа" : "а");
    Stop();
  }
}

// The door's own clock: a hold-time press arrives from Tick, a bounced press never; the arrows act on
// their release as they do unmapped.
TEST_F(KeyMapTest, TheSteadyHandFilterSitsAtTheDoor) {
  Start();
  Configure({"--hold=200", "--bounce=100", "--right=PadRight", "--enter=PadSouth"});
  TInputDoor& door = Application->Door();
  door.Press(kPadRight, VK_UNKNOWN, {}, false, 1000);
  door.Release(kPadRight, VK_UNKNOWN, {}, false, 1050);  // brushed: nothing
  door.Press(kPadSouth, VK_UNKNOWN, {}, false, 2000);
  EXPECT_EQ(door.NextDeadline(), 2200);
  door.Tick(2199);
  EXPECT_EQ(Text(), "");
  door.Tick(2200);
  EXPECT_EQ(Text(), "а") << "held 200 ms: typed";
  door.Release(kPadSouth, VK_UNKNOWN, {}, false, 2300);
  door.Press(kPadSouth, VK_UNKNOWN, {}, false, 2350);  // a bounce
  door.Tick(2600);
  door.Release(kPadSouth, VK_UNKNOWN, {}, false, 2650);
  EXPECT_EQ(Text(), "а");
  door.Press(kPadRight, VK_UNKNOWN, {}, false, 3000);
  door.Tick(3200);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "а") << "an arrow moves on its release";
  door.Release(kPadRight, VK_UNKNOWN, {}, false, 3300);
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "б");
}

}  // namespace

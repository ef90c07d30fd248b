// Real Qt key events through the input filter: only the keys the program knows arrive as those keys.
// Before the table was explicit, a key's low byte decided, and the apostrophe moved like Right.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "KeyCodes.h"
#include "ProgramFixture.h"
#include "QtPeers.h"

namespace {

TEST(KeyCodes, KeysOutsideTheTableHaveNoCodeOfTheirs) {
  struct Case {
    int qtKey;
    WORD code;
    const char* why;
  };
  const Case cases[] = {
      {Qt::Key_Apostrophe, 222, "0x27 shares its low byte with Right"},
      {Qt::Key_NumLock, 144, "low byte 0x25 is Left"},
      {Qt::Key_ScrollLock, 145, "low byte 0x26 is Up"},
      {Qt::Key_Print, 44, "low byte 0x09 is Tab"},
      {0x0425, VK_UNKNOWN, "a Cyrillic letter key (Х): low byte 0x25 is Left"},
      {Qt::Key_Launch0, VK_UNKNOWN, "a key with no classic code"},
      {Qt::Key_Enter, VK_RETURN, "keypad Enter is Enter"},
      {Qt::Key_A, 'A', "letters keep their codes"},
      {Qt::Key_7, '7', "so do digits"},
      {Qt::Key_F5, 116, "and function keys"},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKey(c.qtKey), c.code) << c.why;
}

class KeyEventTest : public ProgramTest {
 protected:
  // Sends a press and a release to the focused control's widget, as the window system would.
  void SendKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(FocusedWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QApplication::sendEvent(FocusedWidget(), &release);
  }
  static QWidget* FocusedWidget() {
    TControl* focused = Form1->ActiveControl();
    return static_cast<TQtPeer&>(focused ? focused->Peer() : Form1->Peer()).Widget();
  }
  struct State {
    TControl* focus;
    int row, col, selStart, selLength, itemIndex;
    std::string text;
    bool operator==(const State&) const = default;
  };
  State Now() const {
    return {Form1->ActiveControl(), Shown()->row,         Shown()->col, Form1->TEXT->SelStart(),
            Form1->TEXT->SelLength(), Form1->WORDS->ItemIndex(), Text()};
  }
};

// Keys that are none of the program's five (and none of Tab, Space or the editor's caret keys) change
// nothing anywhere: on a key, in the editor, in the list.
TEST_F(KeyEventTest, ForeignKeysChangeNothingAnywhere) {
  Files files;
  files.dictionary = "мама\nмыла\nмаша\n";
  files.text = "мама мыла";
  Start(files);
  const int foreign[] = {Qt::Key_Apostrophe, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Print, Qt::Key_Escape,
                         Qt::Key_Q, Qt::Key_5, 0x0425, Qt::Key_Semicolon, Qt::Key_Insert};
  auto tryAll = [&](const char* where) {
    State before = Now();
    for (int key : foreign) {
      SendKey(key);
      EXPECT_TRUE(Now() == before) << where << ": Qt key 0x" << std::hex << key;
    }
  };
  MoveCursorTo(1, 3);
  tryAll("on a key");
  Click("м");  // a word to list
  Click("ТЕКСТ");
  tryAll("in the editor");
  SendKey(Qt::Key_Return);
  Click("СЛОВА");
  ASSERT_EQ(Form1->ActiveControl(), Form1->WORDS);
  tryAll("in the list");
}

TEST_F(KeyEventTest, EnterFromTheKeypadClicksAndShiftEnterDoesNot) {
  Start();
  SendKey(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Text(), "а") << "keypad Enter clicks the focused key";
  SendKey(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Text(), "а") << "Enter with Shift is no click";
  SendKey(Qt::Key_Right);
  EXPECT_EQ(FocusedKey()->Caption(), Ansi("б")) << "the arrows still move";
  Click("ТЕКСТ");
  SendKey(Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_NE(FocusedKey(), nullptr) << "Enter leaves the editor, Shift or not";
  EXPECT_EQ(FocusedKey()->Caption(), Ansi("ТЕКСТ"));
}

}  // namespace

// What a screen reader is told: the keys' names and places, one focus event per focus change and none
// about hidden keys, the word list's count, and an edit reported as the change the user made.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "ControlOf.h"
#include "FocusAnnouncer.h"
#include "ProgramFixture.h"
#include "QtPeers.h"

namespace {

QWidget* WidgetOf(const TControl* c) { return static_cast<TQtPeer&>(c->Peer()).Widget(); }

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

class AccessibilityTest : public ProgramTest {};

TEST_F(AccessibilityTest, KeysSayWhatTheyDoAndWhereTheyStand) {
  struct Case {
    int layout, row, col;
    const char* caption;  // on screen
    const char* name;     // spoken
    const char* why;
  };
  const Case cases[] = {
      {0, 0, 0, "а", "а", "a letter reads aloud as it is"},
      {0, 3, 0, "-", "Дефис", "a reader would say hyphen-minus"},
      {0, 3, 1, "Пробел", "Пробел", "the space key's caption already reads aloud"},
      {0, 3, 2, "Прописные", "Раскладка Прописные", "a switch key says it switches the layout"},
      {0, 3, 3, "<-", "Стереть", "a reader would say less-than hyphen-minus"},
      {0, 3, 4, "ТЕКСТ", "ТЕКСТ", "a command reads aloud as it is"},
      {1, 0, 0, "А", "А", "the second layout's capital"},
      {1, 3, 2, "Строчные", "Раскладка Строчные", "the second layout's switch key"},
      {1, 3, 6, "ВЫХОД", "ВЫХОД", "the stretched last key"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MButton* key = KeyboardGroup->layouts[c.layout]->keys[c.row][c.col];
    ASSERT_NE(key, nullptr);
    auto* button = qobject_cast<QPushButton*>(WidgetOf(key));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), Q(c.caption)) << "the caption on screen stays";
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), Q(c.name));
    EXPECT_EQ(iface->text(QAccessible::Description), Q("%1: ряд %2, столбец %3")
                                                         .arg(Q(c.layout == 0 ? "Строчные" : "Прописные"))
                                                         .arg(c.row + 1)
                                                         .arg(c.col + 1));
    EXPECT_TRUE(iface->state().focusable) << "shown or not, a key may hold the focus";
  }
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(WidgetOf(FocusedKey()))->state().invisible);
}

// The events that get past the glue, with what their widget was when each was raised.
struct Heard {
  QAccessible::Event type;
  QPointer<QObject> object;  // for a list's item: the list
  int child;                 // the item's index, or -1
  bool shown;                // the widget was visible and its control showing
};

Heard Hear(QAccessibleEvent* e) {
  QAccessibleInterface* iface = e->accessibleInterface();
  QObject* object = e->object();
  int child = -1;
  if (iface && !iface->object() && iface->parent()) {
    object = iface->parent()->object();
    child = iface->parent()->indexOfChild(iface);
  }
  auto* w = qobject_cast<QWidget*>(object);
  TControl* c = w ? ControlOf(w) : nullptr;
  return {e->type(), object, child, w && w->isVisible() && (!c || c->Showing())};
}

class AccessibilityEventsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Offscreen there is no bridge, and widgets raise only some events (focus among them); the
    // end-to-end test hears the rest on the real bus.
    Announcer().SetSink([this](QAccessibleEvent* e) { heard.push_back(Hear(e)); });
  }
  void TearDown() override {
    Announcer().SetSink(nullptr);
    ProgramTest::TearDown();
  }
  // What the bridge heard since the last call, once the input's focus change has been announced.
  std::vector<Heard> Take() {
    QCoreApplication::processEvents();
    Announcer().Flush();
    return std::exchange(heard, {});
  }
  static std::vector<QObject*> Focused(const std::vector<Heard>& events) {
    std::vector<QObject*> objects;
    for (const Heard& h : events)
      if (h.type == QAccessible::Focus) objects.push_back(h.object);
    return objects;
  }
  std::vector<Heard> heard;
};

TEST_F(AccessibilityEventsTest, EachFocusChangeIsAnnouncedOnceForTheControlThatHasIt) {
  Start(Files{.dictionary = std::string("при\nпривал\nпривет\n")});
  Take();
  struct Step {
    std::vector<WORD> keys;
    const char* focused;  // the key's caption; "" for the editor or the list
    const char* why;
  };
  const Step steps[] = {
      {{VK_RIGHT}, "б", "an arrow: its press is undone by the guard, its release moves the cursor"},
      {{VK_LEFT, VK_LEFT}, "й", "two arrows, two events"},
      {{VK_TAB}, nullptr, "Tab: the guard keeps the focus where it is, so nothing is said"},
      {{VK_RETURN}, nullptr, "typing moves no focus"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    std::vector<QObject*> focused;
    for (WORD k : s.keys) {
      Tap(k);
      for (QObject* o : Focused(Take())) focused.push_back(o);
    }
    if (!s.focused) {
      EXPECT_TRUE(focused.empty());
      continue;
    }
    ASSERT_EQ(focused.size(), s.keys.size());
    EXPECT_EQ(focused.back(), WidgetOf(FocusedKey()));
    EXPECT_EQ(Utf8(FocusedKey()->Caption()), s.focused);
  }
}

// A held arrow runs down the word list, one item per repeat; a reader hears of the item it stops on, once,
// when the arrow is let go, not of every item passed. Real Qt key events, through the window's input
// filter, as X11 sends a held key.
TEST_F(AccessibilityEventsTest, AHeldArrowIsAnnouncedWhereItStops) {
  Start(Files{.dictionary = std::string("при\nпривал\nпривет\nприз\nприказ\nприём\n")});
  Click("п");
  Click("СЛОВА");
  Take();
  auto send = [&](QEvent::Type type, bool repeat) {
    QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(WidgetOf(Form1), &event);
  };
  auto items = [&] {
    std::vector<int> announced;
    for (const Heard& h : Take())
      if (h.type == QAccessible::Focus && h.object == WidgetOf(Form1->WORDS)) announced.push_back(h.child);
    return announced;
  };
  send(QEvent::KeyPress, false);
  EXPECT_EQ(items(), std::vector<int>{1}) << "the first press is announced at once";
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
    EXPECT_EQ(items(), std::vector<int>{}) << "repeat " << i + 1 << " moves on silently";
  }
  EXPECT_EQ(Form1->WORDS->ItemIndex(), 4) << "every repeat moved the selection on";
  send(QEvent::KeyRelease, false);
  EXPECT_EQ(items(), std::vector<int>{4}) << "the release tells where the selection stopped";
  send(QEvent::KeyPress, false);
  EXPECT_EQ(items(), std::vector<int>{5}) << "after the release, a press is announced at once again";
  send(QEvent::KeyRelease, false);
}

// Offscreen, Qt raises no event while a key hides; that the bridge hears nothing of hidden keys during a
// switch is checked on the real bus by the end-to-end test.
TEST_F(AccessibilityEventsTest, ALayoutSwitchAnnouncesOnlyTheNewLayoutsKey) {
  Start();
  MButton* switchKey = KeyboardGroup->layouts[0]->keys[3][2];
  Click("Прописные");
  std::vector<Heard> events = Take();
  std::vector<QObject*> focused = Focused(events);
  ASSERT_EQ(focused.size(), 1u) << "one focus event, not one for the window on the way";
  EXPECT_EQ(focused[0], WidgetOf(KeyboardGroup->layouts[1]->keys[0][0]));
  for (const Heard& h : events) {
    if (h.type != QAccessible::ObjectHide) {  // a key going away is said once, as it goes
      EXPECT_TRUE(h.shown) << "event " << h.type << " of a control that is not shown";
    }
  }
  EXPECT_FALSE(WidgetOf(switchKey)->isVisible());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(WidgetOf(Form1->Keys))->text(QAccessible::Name),
            Q("Клавиатура: Прописные"));
}

TEST_F(AccessibilityEventsTest, TheWordListSaysHowManyWordsItOffersAndFocusesItsItem) {
  Start(Files{.dictionary = std::string("при\nпривал\nпривет\nмама\n")});
  Click("п");
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(WidgetOf(Form1->WORDS));
  EXPECT_EQ(list->text(QAccessible::Name), Q("Слова: 3"));
  Click("ы");
  EXPECT_EQ(list->text(QAccessible::Name), Q("Слова: 0")) << "refilled with nothing";
  Click("<-");
  EXPECT_EQ(list->text(QAccessible::Name), Q("Слова: 3"));
  Take();
  Click("СЛОВА");
  std::vector<Heard> events = Take();
  ASSERT_EQ(Focused(events).size(), 1u);
  EXPECT_EQ(Focused(events)[0], WidgetOf(Form1->WORDS));
  for (const Heard& h : events) {
    if (h.type == QAccessible::Focus) {
      EXPECT_EQ(h.child, 0) << "the selected item has the focus";
    }
  }
  Tap(VK_DOWN);
  events = Take();
  ASSERT_EQ(Focused(events).size(), 1u);
  for (const Heard& h : events) {
    if (h.type == QAccessible::Focus) {
      EXPECT_EQ(h.child, 1) << "the next item, after Down";
    }
  }
}

// ---- The editor: a replacement reaches the backend as the change the user made ----

class TEditRecorder : public TBackend {
 public:
  struct Peer : TPeer {
    explicit Peer(TEditRecorder& r) : recorder(r) {}
    void SetText(const AnsiString& text) override { shown = text; }
    // What a backend that reports changes finds removed: the part of what it shows that is replaced.
    void ReplaceText(int start, int length, const AnsiString& text) override {
      recorder.replaced.push_back({start, length, text});
      recorder.removed = shown.substr(start, length);
      shown.replace(start, length, text);
      recorder.shown = shown;
    }
    TEditRecorder& recorder;
    AnsiString shown;
  };
  struct Replace {
    int start, length;
    AnsiString text;
  };
  std::unique_ptr<TPeer> CreatePeer(TControl*, TControlKind) override { return std::make_unique<Peer>(*this); }
  int PixelsPerInch() override { return 96; }
  void Run(TForm*) override {}
  void Quit() override {}
  void ShowError(const AnsiString&, const AnsiString&) override {}
  std::vector<Replace> replaced;
  AnsiString removed;
  AnsiString shown;  // the editor's text as the backend shows it after the last change
};

TEST(EditorChange, OnlyWhatDiffersIsReplaced) {
  struct Case {
    const char* text;
    int selStart, selLength;
    const char* newText;
    int wantStart, wantLength;
    const char* wantInserted;
    const char* wantRemoved;
    const char* why;
  };
  const Case cases[] = {
      {"Текст:\r\nпр", 8, 2, "при", 10, 0, "и", "", "a typed letter after the word it ends"},
      {"при", 0, 3, "пр", 2, 1, "", "и", "the erase key takes the last letter"},
      {"Пр", 0, 2, "привал", 0, 2, "привал", "Пр", "a chosen word in another case replaces it all"},
      {"при", 0, 3, "привет", 3, 0, "вет", "", "a chosen word that begins as typed"},
      {"a\r\n", 0, 3, "a\r", 1, 2, "\r", "\r\n", "a line break is never cut in half"},
      {"ab\r\ncd", 0, 6, "xb\r\ncd", 0, 1, "x", "a", "the same tail stays"},
      {"aa", 0, 2, "aaa", 2, 0, "a", "", "a repeated letter: the new one goes at the end"},
      {"abc", 0, 0, "x", 0, 0, "x", "", "nothing selected: an insertion"},
  };
  TBackend& previous = Backend();
  TEditRecorder recorder;
  SetBackend(&recorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TMemo memo(nullptr);
    memo.SetText(Ansi(c.text));
    memo.SetSelStart(c.selStart);
    memo.SetSelLength(c.selLength);
    recorder.replaced.clear();
    recorder.removed.clear();
    memo.SetSelText(Ansi(c.newText));
    ASSERT_EQ(recorder.replaced.size(), 1u);
    EXPECT_EQ(recorder.replaced[0].start, c.wantStart);
    EXPECT_EQ(recorder.replaced[0].length, c.wantLength);
    EXPECT_EQ(Utf8(recorder.replaced[0].text), c.wantInserted);
    EXPECT_EQ(Utf8(recorder.removed), c.wantRemoved);
    AnsiString whole = Ansi(c.text);
    whole.replace(c.selStart, c.selLength, Ansi(c.newText));
    EXPECT_EQ(memo.Text(), whole);
    EXPECT_EQ(recorder.shown, whole) << "the backend shows what the editor holds";
    EXPECT_EQ(memo.SelStart(), c.selStart + static_cast<int>(Ansi(c.newText).size())) << "the caret";
  }
  SetBackend(&previous);
}

}  // namespace

// What the Qt face shows for the layer's state: Cyrillic text, byte selections as Qt selections,
// the selection kept visible without focus, and Qt's focus following the layer's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Ansi.h"
#include "CodePage.h"
#include "EditorFace.h"
#include "QtPeers.h"
#include "QtTestEnvironment.h"
#include "demo/DemoForm.h"

namespace {

template <class W>
W* WidgetOf(TControl* c) {
  return qobject_cast<W*>(static_cast<TQtPeer&>(c->Peer()).Widget());
}

TEST(CodePage, EveryByteIsOneUnitAndCrLfIsOneBreak) {
  EXPECT_EQ(FromAnsi(Ansi("Ёж ёж")), QString::fromUtf8("Ёж ёж"));
  EXPECT_EQ(FromAnsi("\xE0\xFF\xC0\xDF\xA8\xB8"), QString::fromUtf8("аяАЯЁё"));
  EXPECT_EQ(FromAnsi("a\r\nb"), QString("a\nb"));
  EXPECT_EQ(FromAnsi("\x98").size(), 1) << "the code page's one unassigned byte still takes one place";
}

TEST(CodePage, TheEditorsFaceReadsBackByteForByte) {
  struct Case {
    const char* bytes;
    const char16_t* face;
    const char* why;
  };
  const Case cases[] = {
      {"a\r\nb", u"a\nb", "a CR LF pair is one paragraph break"},
      {"a\rb\nc", u"a\u23CEb\u2193c", "a lone CR or LF shows as a mark of its own"},
      {"\n\r", u"\u2193\u23CE", "LF CR is no pair"},
      {"\r\r\n", u"\u23CE\n", "the second CR pairs with the LF"},
      {"\xA0\x98\xE0", u"\u00A0\uFFFD\u0430", "a no-break space, the unassigned byte, a letter"},
  };
  for (const Case& c : cases) {
    QString face = QString::fromUtf16(c.face);
    EXPECT_EQ(ToEditorFace(c.bytes), face) << c.why;
    EXPECT_EQ(FromEditorFace(face), c.bytes) << c.why;
  }
  QString withQtBreak = QString("a") + QChar(QChar::ParagraphSeparator) + "b";
  EXPECT_EQ(FromEditorFace(withQtBreak), "a\r\nb") << "Qt's own paragraph break reads as CR LF";
}

TEST(EditorFace, PositionsMapBothWaysAndEditsJoinAndSplitPairs) {
  QTextDocument document;
  TEditorFace face(&document);
  face.SetText("ab\r\ncd\r\n");
  struct Case {
    int byte, qt;
  };
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{4, 3}, Case{6, 5}, Case{8, 6}}) {
    EXPECT_EQ(face.ToQt(c.byte), c.qt) << c.byte;
    EXPECT_EQ(face.ToByte(c.qt), c.byte) << c.qt;
  }
  EXPECT_EQ(face.ToQt(3), 2) << "between CR and LF is the start of the break";
  EXPECT_EQ(face.ByteCount(), 8);
  face.Replace(3, 1, "");  // the first LF goes: "ab\rcd\r\n"
  EXPECT_EQ(FromEditorFace(document.toRawText()), "ab\rcd\r\n");
  face.Replace(3, 2, "\n");  // "ab\r\n\r\n": the lone CR gets its LF back
  EXPECT_EQ(FromEditorFace(document.toRawText()), "ab\r\n\r\n");
  EXPECT_EQ(document.blockCount(), 3);
  face.Replace(5, 0, "x");  // between the second CR and its LF
  EXPECT_EQ(FromEditorFace(document.toRawText()), "ab\r\n\rx\n");
  EXPECT_EQ(face.ToByte(face.ToQt(6)), 6);
}

class QtFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TDemoForm;
    form->Show();
  }
  void TearDown() override { delete form; }
  TDemoForm* form = nullptr;
};

TEST_F(QtFaceTest, EditorShowsTheLayersTextAndSelection) {
  auto* edit = WidgetOf<QPlainTextEdit>(form->Memo);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Съешь же ещё этих мягких\nфранцузских булок\n"));
  form->Memo->SetSelStart(26);  // the second line's start, after a CR LF
  form->Memo->SetSelLength(4);
  EXPECT_EQ(edit->textCursor().selectedText(), QString::fromUtf8("фран"));
  form->Memo->SetSelText(Ansi("Ф"));
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Съешь же ещё этих мягких\nФцузских булок\n"));
  EXPECT_EQ(edit->textCursor().position(), 26);
  QPalette p = edit->palette();
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight))
      << "the selection must stay visible while the editor lacks the focus";
}

TEST_F(QtFaceTest, AnUnbrokenRunWrapsAnywhereSoItLaysOutInLinearTime) {
  auto* edit = WidgetOf<QPlainTextEdit>(form->Memo);
  form->Memo->SetText(std::string(5000, 'x'));
  EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAnywhere);
  form->Memo->SetText(Ansi("обычный текст со словами"));
  EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere) << "ordinary text wraps at words";
}

TEST_F(QtFaceTest, QtFocusFollowsTheLayer) {
  form->Buttons[1]->SetFocus();
  EXPECT_EQ(WidgetOf<QPushButton>(form->Buttons[1])->window()->focusWidget(), WidgetOf<QPushButton>(form->Buttons[1]));
  form->List->SetFocus();
  EXPECT_EQ(WidgetOf<QListWidget>(form->List)->window()->focusWidget(), WidgetOf<QListWidget>(form->List));
  EXPECT_EQ(WidgetOf<QPushButton>(form->Buttons[1])->focusPolicy(), Qt::NoFocus)
      << "Qt must not move the focus behind the layer's back";
}

// Children shown together appear with their frame, which is back on the screen afterwards; the layer's
// own state never changes, and a frame that was hidden stays hidden.
TEST_F(QtFaceTest, ChildrenShownTogetherAppearWithTheirFrame) {
  QWidget* box = static_cast<TQtPeer&>(form->Box->Peer()).Widget();
  for (TButton* b : form->Buttons) b->SetVisible(false);
  {
    TShowTogether together(form->Box, true);
    EXPECT_FALSE(box->isVisible()) << "held off the screen while its children are shown";
    for (TButton* b : form->Buttons) b->SetVisible(true);
    EXPECT_TRUE(form->Box->Visible() && form->Box->Showing());
  }
  EXPECT_TRUE(box->isVisible());
  for (TButton* b : form->Buttons) EXPECT_TRUE(WidgetOf<QPushButton>(b)->isVisible());
  form->Buttons[2]->SetFocus();
  EXPECT_EQ(box->window()->focusWidget(), WidgetOf<QPushButton>(form->Buttons[2]));
  {
    TShowTogether together(form->Box, false);
    EXPECT_TRUE(box->isVisible()) << "not held: the frame stays on the screen";
  }
  form->Box->SetVisible(false);
  { TShowTogether together(form->Box, true); }
  EXPECT_FALSE(box->isVisible()) << "a hidden frame is not shown by it";
}

TEST_F(QtFaceTest, ListAndLabelShowCyrillic) {
  auto* list = WidgetOf<QListWidget>(form->List);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("бета"));
  form->List->SetItemIndex(2);
  EXPECT_EQ(list->currentRow(), 2);
  form->Status->SetCaption(Ansi("раз\nдва"));
  auto* label = static_cast<QLabel*>(static_cast<TQtPeer&>(form->Status->Peer()).Widget());
  EXPECT_EQ(label->text(), QString::fromUtf8("раз\nдва"));
  EXPECT_GT(form->Status->Height(), QFontMetrics(label->font()).height()) << "two lines size the label for two";
}

// A list refilled while a key is handled keeps its rows and renames them: it never passes through empty on
// screen (its scroll bar would hide and show again), and it shows exactly the new items, none chosen.
TEST_F(QtFaceTest, ARefillRenamesTheRowsItKeeps) {
  auto* list = WidgetOf<QListWidget>(form->List);
  std::vector<std::string> refill;
  form->Buttons[0]->OnClick = [&](TObject*) {
    form->List->Items()->Clear();
    for (const std::string& item : refill) form->List->Items()->Add(Ansi(item.c_str()));
  };
  form->Buttons[0]->SetFocus();
  const std::vector<std::vector<std::string>> refills = {
      {"мама", "мыла", "раму", "рама", "мыло"}, {"раз", "два"}, {"раз", "два"}, {}, {"три"}};
  for (const auto& items : refills) {
    form->List->SetItemIndex(0);
    QListWidgetItem* first = list->count() > 0 ? list->item(0) : nullptr;
    refill = items;
    form->KeyDown(VK_RETURN, {}, false);
    ASSERT_EQ(list->count(), static_cast<int>(items.size()));
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->text(), QString::fromUtf8(items[i].c_str()));
    EXPECT_EQ(list->currentRow(), -1) << "a refill chooses nothing";
    EXPECT_TRUE(list->selectedItems().isEmpty());
    if (first && !items.empty()) {
      EXPECT_EQ(list->item(0), first) << "the first row is kept, renamed";
    }
  }
}

// Runs Qt's loop for `ms` milliseconds.
void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A sizeable window tells its form the size a drag ends at, once, not every step of it; a fixed one
// cannot be resized at all.
TEST(QtFormTest, ASizeableWindowReportsTheSizeItSettlesAtOnce) {
  TForm form;
  form.SetBounds(10, 10, 300, 200);
  form.SetMinimumSize(300, 200);
  std::vector<QSize> reported;
  form.OnResize = [&](TObject*) { reported.push_back(QSize(form.Width(), form.Height())); };
  form.Show();
  QWidget* window = static_cast<TQtPeer&>(form.Peer()).Widget();
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window->minimumSize(), QSize(300, 200));
  for (int width = 310; width <= 400; width += 10) {  // a drag's steps
    window->resize(width, 250);
    QCoreApplication::processEvents();
  }
  for (int i = 0; i < 500 && reported.empty(); ++i) Spin(10);
  Spin(300);  // a second report, were there one, would have come by now
  EXPECT_EQ(reported, std::vector<QSize>{QSize(400, 250)});
  EXPECT_EQ(window->pos(), QPoint(10, 10)) << "taking its size does not move the window";

  TForm fixed;
  fixed.SetBounds(10, 10, 300, 200);
  fixed.SetBorderStyle(TBorderStyle::bsSingle);
  fixed.Show();
  QWidget* fixedWindow = static_cast<TQtPeer&>(fixed.Peer()).Widget();
  EXPECT_FALSE(fixedWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(fixedWindow->minimumSize(), fixedWindow->maximumSize());
}

}  // namespace

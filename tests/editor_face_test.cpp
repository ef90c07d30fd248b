// The editor's Qt face shows exactly the bytes and the selection the editor holds, through every edit
// a user can make: CR LF pairs that are split or joined, lone CRs and LFs, one-byte lines, long runs.
#include <gtest/gtest.h>

#include <random>

#include "EditorFace.h"
#include "EditorSteps.h"
#include "ProgramFixture.h"

namespace {

using editor_steps::FaceMismatch;

class EditorFaceTest : public ProgramTest {
 protected:
  void StartWith(const std::string& textUtf8) {
    Files files;
    files.dictionary = "мама\nмыла\nмаша\nраму\nа\nаб\nраз\nдва\n";
    files.text = textUtf8;
    Start(files);
  }
  QString Face() const {
    auto* edit = qobject_cast<QPlainTextEdit*>(static_cast<TQtPeer&>(Form1->TEXT->Peer()).Widget());
    return edit->document()->toRawText().replace(QChar::ParagraphSeparator, QChar('\n'));
  }
  QString Shown(const char* utf8) const { return QString::fromUtf8(utf8); }
};

// Erasing the LF of a line break leaves a lone CR, which keeps a place of its own on screen, and the
// next edits land where the bytes are.
TEST_F(EditorFaceTest, ErasingHalfALineBreakShowsWhatIsLeft) {
  StartWith("раз\nдва\n");
  Form1->TEXT->SetSelStart(5);  // the start of "два": the LF before it is the current word
  SelectCurrentWord(Form1->TEXT, Form1->WORDS);
  ASSERT_EQ(Selected(), "\n");
  Click("<-");
  EXPECT_EQ(Text(), "раз\rдва\r\n");
  EXPECT_EQ(Face(), Shown("раз\u23CEдва\n"));
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "") << "the lone CR is selected and shown selected";
  Click("г");
  EXPECT_EQ(Text(), "раз\rгдва\r\n");
  EXPECT_EQ(Face(), Shown("раз\u23CEгдва\n")) << "the д the program holds stays on screen";
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
  Click("<-");
  Click("<-");
  EXPECT_EQ(Text(), "раздва\r\n");
  EXPECT_EQ(Face(), Shown("раздва\n"));
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
}

TEST_F(EditorFaceTest, ErasingTheLastLineBreakLeavesAVisibleSelection) {
  StartWith("раз\n");
  SelectCurrentWord(Form1->TEXT, Form1->WORDS);  // the LF before the caret, at the very end
  Click("<-");
  EXPECT_EQ(Text(), "раз\r");
  EXPECT_EQ(Face(), Shown("раз\u23CE"));
  EXPECT_EQ(Selected(), "\r");
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
  Click("<-");
  EXPECT_EQ(Face(), Shown("раз"));
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
}

TEST_F(EditorFaceTest, ACrAndAnLfThatMeetPairUpOnScreen) {
  StartWith("");
  Form1->TEXT->SetText("a\rb\n");
  EXPECT_EQ(Face(), Shown("a\u23CEb\u2193"));
  Form1->TEXT->SetSelStart(2);
  Form1->TEXT->SetSelLength(1);
  Form1->TEXT->SetSelText("");  // "a\r\n": the lone CR and the lone LF are one line break now
  EXPECT_EQ(Face(), Shown("a\n"));
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
  Form1->TEXT->SetSelStart(2);  // between the CR and the LF
  Form1->TEXT->SetSelText("x");
  EXPECT_EQ(Face(), Shown("a\u23CEx\u2193")) << "a pair split in two shows both halves";
  EXPECT_EQ(FaceMismatch(Form1->TEXT), "");
}

// The model-based test: random sessions on texts full of line-break corner cases; after every step
// the widget's text, read back byte for byte, and its selection equal the editor's.
TEST_F(EditorFaceTest, RandomSessionsKeepTheFaceExact) {
  const std::string longRun(3000, '\xE0');
  // Bytes set straight into the editor: no text file could hold a lone CR.
  const std::string cases[] = {
      "\xF0\xE0\xE7\r\n\xE4\xE2\xE0\r\n",          // раз, два: CR LF lines
      "\xE0\r\xE1\r\r\xE2\r",                      // lone CRs, two in a row
      "\xE0\n\xE1\n\n\xE2\n",                      // lone LFs
      "\r\r\n\n\r\n\r\n\r\r",                      // every mixture, nothing else
      "\xE0\r\n\xE1\r\n-\r\n \r\n\r\n",            // one-byte and empty lines
      longRun + "\r\n\xEC\xE0\xEC\xE0 " + longRun,  // runs long enough to wrap anywhere
      "\xA0\t\x01\x98\xEC\xE0\r\n\xA0",            // no-break space, tab, control bytes, the unassigned byte
  };
  for (const std::string& bytes : cases) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      StartWith("");
      Form1->TEXT->SetText(bytes);
      SelectCurrentWord(Form1->TEXT, Form1->WORDS);
      ASSERT_EQ(FaceMismatch(Form1->TEXT), "") << "on start, text #" << (&bytes - cases);
      std::mt19937 random(seed);
      std::string log;
      for (int step = 0; step < 150; ++step) {
        log += editor_steps::RunStep(random()) + "; ";
        std::string mismatch = FaceMismatch(Form1->TEXT);
        ASSERT_EQ(mismatch, "") << "text #" << (&bytes - cases) << ", seed " << seed << ", after: " << log;
      }
      Stop();
    }
  }
}

// What a change is about to remove is read back from the document itself: every range of bytes, a
// range that starts or ends between a CR and its LF included, reads back as the bytes the editor holds.
TEST(EditorFaceBytes, EveryRangeReadsBackAsTheBytesItShows) {
  const std::string cases[] = {
      "\xF0\xE0\xE7\r\n\xE4\xE2\xE0\r\n",  // раз, два: CR LF lines
      "\xE0\r\xE1\n\r\r\n\n\xE2",           // lone CRs and LFs beside a pair
      "\r\n\r\n",                            // breaks and nothing else
  };
  for (const std::string& bytes : cases) {
    QTextDocument document;
    TEditorFace face(&document);
    face.SetText(bytes);
    int size = static_cast<int>(bytes.size());
    for (int start = 0; start <= size; ++start)
      for (int length = 0; start + length <= size; ++length)
        ASSERT_EQ(face.Bytes(start, length), bytes.substr(start, length))
            << "text #" << (&bytes - cases) << ", from " << start << ", " << length << " bytes";
  }
}

}  // namespace

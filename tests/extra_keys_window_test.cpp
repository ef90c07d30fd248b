// The extra command keys in the real window: the word erased, a text put aside into the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ansi.h"
#include "Environment.h"
#include "Grid.h"
#include "ProgramFixture.h"

namespace {

// Each test starts the program through StartWith, presses keys by caption and then compares the
// editor's text, the reported errors and, where one is written, the history file. Extra keys and
// the save path are set on Form1 through the callback given to Start.
class ExtraKeysWindowTest : public ProgramTest {
 protected:
  // With an empty save, Form1->Keep is left as it was.
  void StartWith(ExtraKeys extras, const std::string& text, const std::string& save = "") {
    Start(Files{.text = text}, [&] {
      Form1->Extras = extras;
      if (!save.empty()) Form1->Keep = {save, 500, false};
    });
    // Puts the caret after the loaded text, so typing and erasing work from its end.
    Form1->TEXT->SetSelStart(static_cast<int>(Form1->TEXT->Text().size()));
  }
};

// From "ма да" the first press takes "да" but leaves the space; the second takes that space
// together with "ма".
TEST_F(ExtraKeysWindowTest, TheWordEraserTakesAWordAtATime) {
  StartWith({KeyRole::EraseWord}, "");
  Click("м");
  Click("а");
  Click("Пробел");
  Click("д");
  Click("а");
  Click("СТЕРЕТЬ СЛОВО");
  EXPECT_EQ(Text(), "ма ");
  Click("СТЕРЕТЬ СЛОВО");
  EXPECT_EQ(Text(), "");
  Click("СТЕРЕТЬ СЛОВО");
  EXPECT_EQ(Text(), "") << "at the text's start, nothing";
  EXPECT_EQ(Utf8(FocusedKey()->Caption()), "СТЕРЕТЬ СЛОВО") << "the cursor stays on the key";
  EXPECT_EQ(ShownErrors(), std::vector<std::string>{});
}

// One entry's heading holds six hyphens, three on each side, and the typed text has none, so a
// second entry from the empty editor would raise the count.
TEST_F(ExtraKeysWindowTest, ANewTextPutsTheOldOneInTheHistoryFirst) {
  TempDir keep;
  std::string kept = (keep.Path() / "kept.txt").string();
  StartWith({KeyRole::New}, "", kept);
  Click("д");
  Click("а");
  Click("НОВЫЙ ТЕКСТ");
  EXPECT_EQ(Text(), "");
  Click("НОВЫЙ ТЕКСТ");  // an empty editor puts nothing aside
  Click("н");
  Form1->FinishText();
  std::ifstream in(keep.Path() / "kept.history.txt", std::ios::binary);
  std::string history((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(std::count(history.begin(), history.end(), '-'), 6) << "one entry: " << history;
  EXPECT_NE(history.find(Ansi("новый текст ---\nда\n")), std::string::npos) << history;
  std::ifstream text(kept, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(text)), {}), Ansi("н")) << "the kept text goes on anew";
  EXPECT_EQ(ShownErrors(), std::vector<std::string>{});
}

// A directory named history.txt makes opening the file for writing fail whatever the user's
// permissions. No save path is given, so the history goes under XDG_DATA_HOME, which must be set
// before the start.
TEST_F(ExtraKeysWindowTest, AHistoryThatCannotBeWrittenLeavesTheText) {
  TempDir data;
  Environment dataHome("XDG_DATA_HOME", data.Path().string());
  std::filesystem::create_directories(data.Path() / "fivekeys" / "history.txt");  // a folder in its place
  StartWith({KeyRole::New}, "старый\n");
  Click("НОВЫЙ ТЕКСТ");
  EXPECT_EQ(Text(), "старый\r\n") << "nothing is lost";
  ASSERT_EQ(ShownErrors().size(), 1u);
  EXPECT_NE(ShownErrors()[0].find("history.txt"), std::string::npos) << ShownErrors()[0];
  EXPECT_NE(ShownErrors()[0].find("остаётся в окне"), std::string::npos) << ShownErrors()[0];
}

}  // namespace

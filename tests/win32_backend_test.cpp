// The Win32 backend's tables: a key's name and its virtual key give the number the key has on Linux, so
// one settings file means the same keys on both systems; the editor's face keeps one unit a byte.
#include <gtest/gtest.h>

#include <string>

#include "Ansi.h"
#include "CodePage16.h"
#include "InputDoor.h"
#include "KeyNames.h"

// Checks the key tables and the code page conversions by comparing real lookups with literal
// expected values. Each key row goes through both KeyByName and KeyOfVirtualKey, so it passes only
// when the name and the virtual key lead to the same number. The code page cases start from UTF-8
// literals, which Ansi turns into the bytes the editor's text is made of.
TEST(Win32Keys, NamesAndVirtualKeysMeetAtTheLinuxNumbers) {
  struct Case {
    const char* name;
    unsigned virtualKey;
    bool extended;
    int number;  // the key's number on Linux (Qt's)
    const char* why;
  } cases[] = {
      {"Return", 0x0D, false, 0x01000004, "the main Enter key"},
      {"Enter", 0x0D, true, 0x01000005, "the keypad's Enter: the same virtual key, extended"},
      {"Space", 0x20, false, 0x20, "a character key is its character"},
      {"left", 0x25, false, 0x01000012, "names are case-insensitive"},
      {"Down", 0x28, false, 0x01000015, "an arrow"},
      {"F1", 0x70, false, 0x01000030, "the first function key"},
      {"F24", 0x87, false, 0x01000047, "the last one"},
      {"A", 'A', false, 0x41, "a letter"},
      {"7", '7', false, 0x37, "a digit"},
      {"MediaPlay", 0xFA, false, 0x01000080, "a media key a switch box may send"},
      {"Escape", 0x1B, false, 0x01000000, "the lowest of the named keys"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyByName(c.name), c.number) << c.why;
    EXPECT_EQ(KeyOfVirtualKey(c.virtualKey, c.extended), c.number) << c.why;
  }
  EXPECT_EQ(KeyByName("PadSouth"), kPadSouth) << "the pad's buttons by the neutral table";
  // F24 is 0x01000030 + 23 = 0x01000047. The same sum would give F25 a number too, so the name has
  // to be refused by its range.
  EXPECT_EQ(KeyByName("F25"), 0) << "past the last function key";
  EXPECT_EQ(KeyByName("NoSuchKey"), 0);
  EXPECT_EQ(KeyOfVirtualKey(0xFF, false), 0) << "a virtual key with no name";
}

TEST(Win32CodePage, TheEditorsFaceIsOneUnitAByteAndMarksHalfABreak) {
  struct Case {
    const char* utf8;
    std::wstring face;
    const char* why;
  } cases[] = {
      {"мир", L"мир", "letters are the code page's"},
      {"а\r\nб", L"а\r\nб", "a CR LF pair is the editor's line break"},
      {"а\rб", std::wstring(L"а") + kLoneCr + L"б", "a lone CR shows as its mark"},
      {"а\nб", std::wstring(L"а") + kLoneLf + L"б", "a lone LF shows as its mark"},
      {"\n\r", std::wstring(1, kLoneLf) + kLoneCr, "LF then CR is no pair"},
  };
  for (const Case& c : cases) {
    AnsiString bytes = Ansi(c.utf8);
    std::wstring face = EditorFace(bytes);
    EXPECT_EQ(face, c.face) << c.why;
    // "а\r\nб" is six bytes in UTF-8 but four in code page 1251, and its face must be four units,
    // so that a position in one is the same position in the other.
    EXPECT_EQ(face.size(), bytes.size()) << c.why;
  }
  // Ё and № lie outside the unbroken run from А to я, so a conversion by a fixed offset would fail
  // here.
  EXPECT_EQ(Ansi1251(Wide1251(Ansi("Ёж, №5"))), Ansi("Ёж, №5"));
  EXPECT_EQ(Ansi1251(L"\u4E2D"), "?") << "a character the code page lacks";
}

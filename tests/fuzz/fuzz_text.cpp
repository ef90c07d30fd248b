// Fuzzes the initial-text file: loads it into an editor as start-up does, compares the editor's text
// with the file's lines worked out here (a UTF-8 file converted by the C library, one character at a time), then selects the current word at a few carets and checks the
// selection against the rule: the letters right before the caret, else the one byte before it.
// Then the input's raw bytes (lone CRs and LFs included) go into the real window's editor, and a session
// of typing, erasing, caret moves and word choices, drawn from the input, runs while the editor's Qt
// face must show exactly the bytes and the selection after every step.
#include <unistd.h>

#include <cstdlib>

#include <cstdint>
#include <string>

#include "Alphabet.h"
#include "CurrentWord.h"
#include "DictionaryLoad.h"
#include "EditorSteps.h"
#include "Forms.h"
#include "FuzzSupport.h"
#include "My.h"
#include "QtPlatform.h"
#include "Trie.h"

namespace {

// A few words, so a selection has something to list; "text.txt" is read from the working folder.
const char kDictionary[] = "\xEC\xE0\xEC\xE0\n\xEC\xFB\xEB\xE0\n\xF0\xE0\xEC\xF3\n\xCC\xEE\xF1\xEA\xE2\xE0\n\xEA\xF2\xEE-\xF2\xEE\n";
std::size_t DictionaryWords = 0;
const char kLayouts[] =
    "2\n\xD1\xF2\xF0\xEE\xF7\xED\xFB\xE5\n\xCF\xF0\xEE\xEF\xE8\xF1\xED\xFB\xE5\n"
    "6\n\xE0\xEC\xFB\xEB\xF0\xF3- \n6\n\xC0\xCC\xDB\xCB\xD0\xD3- \n";  // а м ы л р у, in both cases
int argc = 1;
char arg0[] = "fuzz_text";
char* argv[] = {arg0, nullptr};

std::string Lower(const std::string& s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(fuzz::LowerByte(static_cast<unsigned char>(c))));
  return out;
}

// Selects the current word with the selection [start, start + length) and checks what it chose.
void CheckCurrentWord(TMemo& memo, TListBox& list, int start, int length) {
  const AnsiString text = memo.Text();
  const int size = static_cast<int>(text.size());
  memo.SetSelStart(start);
  memo.SetSelLength(length);
  const int caret = memo.SelStart() + memo.SelLength();
  FUZZ_REQUIRE(caret >= 0 && caret <= size);
  SelectCurrentWord(&memo, &list);

  FUZZ_REQUIRE(memo.Text() == text);
  FUZZ_REQUIRE(memo.SelStart() >= 0 && memo.SelLength() >= 0);
  FUZZ_REQUIRE(memo.SelStart() + memo.SelLength() == caret);
  int letters = 0;
  while (letters < caret && fuzz::IsLetterByte(static_cast<unsigned char>(text[caret - letters - 1]))) ++letters;
  const int expected = letters > 0 ? letters : (caret > 0 ? 1 : 0);
  FUZZ_REQUIRE(memo.SelLength() == expected);

  // The list holds the selection's completions: all of the tiny dictionary for nothing selected,
  // nothing when a non-letter is selected, else words that begin with the selection.
  const std::string selected = memo.SelText();
  TStrings& items = *list.Items();
  FUZZ_REQUIRE(list.ItemIndex() == -1);
  if (selected.empty()) FUZZ_REQUIRE(static_cast<std::size_t>(items.Count()) == DictionaryWords);
  if (letters == 0 && caret > 0) FUZZ_REQUIRE(items.Count() == 0);
  for (int i = 0; i < items.Count(); ++i)
    FUZZ_REQUIRE(Lower(items.Get(i)).compare(0, selected.size(), Lower(selected)) == 0);
}

// The window's editor with the input's bytes as they stand, then a session drawn from the input.
void RunSession(const std::uint8_t* data, std::size_t size) {
  ClearDictionary();
  Form1 = new TForm1;
  Form1->Show();
  Form1->Activate();
  FUZZ_REQUIRE(KeyboardGroup && KeyboardGroup->count == 2);
  const std::size_t textSize = std::min<std::size_t>(size, 4096);
  Form1->TEXT->SetText(std::string(reinterpret_cast<const char*>(data), textSize));
  SelectCurrentWord(Form1->TEXT, Form1->WORDS);
  FUZZ_REQUIRE(editor_steps::FaceMismatch(Form1->TEXT).empty());
  // Steps from the input's last bytes backwards, so the text and the session both follow the input.
  for (std::size_t i = 0; i + 4 <= size && i < 4 * 24; i += 4) {
    const std::uint8_t* p = data + size - i - 4;
    editor_steps::RunStep(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) << 8 | p[3]);
    FUZZ_REQUIRE(editor_steps::FaceMismatch(Form1->TEXT).empty());
  }
  delete Form1;
  Form1 = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(fuzz::ScratchDir().c_str()) != 0) fuzz::Fail(__FILE__, __LINE__, "cannot enter the scratch folder");
  fuzz::WriteInput("dictionary.txt", reinterpret_cast<const std::uint8_t*>(kDictionary), sizeof kDictionary - 1);
  fuzz::WriteInput("set.inf", reinterpret_cast<const std::uint8_t*>(kLayouts), sizeof kLayouts - 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static TQtPlatform platform(argc, argv);
  Application->SetErrorBox([](const AnsiString&, const AnsiString&) {});
  ClearDictionary();
  BuildAlphabet();
  for (int c = 0; c < 256; ++c)
    FUZZ_REQUIRE(IsLetter(static_cast<unsigned char>(c)) == fuzz::IsLetterByte(static_cast<unsigned char>(c)));
  LoadDictionary();
  DictionaryWords = static_cast<std::size_t>(WordCount);
  FUZZ_REQUIRE(DictionaryWords == 5);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteInput("text.txt", data, size);
  auto* form = new TForm;
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  auto* list = new TListBox(form);
  list->SetParent(form);

  const TextFileRead read = LoadText(memo);
  const fuzz::DataFile file = fuzz::ReadAsDataFile(data, size);
  FUZZ_REQUIRE(read.encoding == (!file.utf8  ? TTextEncoding::Cp1251
                                 : file.bom ? TTextEncoding::Utf8WithBom
                                            : TTextEncoding::Utf8));
  FUZZ_REQUIRE(read.unmappedLine == file.unmappedLine);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  std::string expected;
  for (std::string line : fuzz::TextModeLines(bytes, file.bytes.size())) {
    std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
    expected += line + "\r\n";
  }
  const AnsiString& text = memo->Text();
  FUZZ_REQUIRE(text == expected);
  const int end = static_cast<int>(text.size());
  FUZZ_REQUIRE(memo->SelStart() == end && memo->SelLength() == 0);  // the caret at the very end

  const int pick = size >= 2 ? (data[0] << 8 | data[1]) : 0;
  CheckCurrentWord(*memo, *list, 0, 0);
  CheckCurrentWord(*memo, *list, end, 0);
  CheckCurrentWord(*memo, *list, end / 2, 0);
  CheckCurrentWord(*memo, *list, end > 0 ? pick % (end + 1) : 0, 0);
  CheckCurrentWord(*memo, *list, end / 3, pick % 7);  // a selection: the caret is at its end
  CheckCurrentWord(*memo, *list, end - 2, 2);         // the last line break selected
  delete form;
  RunSession(data, size);
  return 0;
}

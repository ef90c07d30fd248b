// Fuzzes the layouts file: reads it as the keyboard does, builds the real keyboard on a headless frame
// of the design size, moves the cursor by arrows into the form's KeyDown / KeyUp and switches to every layout,
// checking after each step that the keyboard is one the user can work.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "FuzzSupport.h"
#include "Group.h"
#include "LayoutFile.h"
#include "MButton.h"
#include "Mat.h"

namespace {

constexpr int kFrameWidth = 649;
constexpr int kFrameHeight = 313;
constexpr int kMaxMoves = 16;

bool IsCleanLine(const AnsiString& s) {
  return s.size() < static_cast<std::size_t>(kLayoutLineSize) && s.find_first_of(std::string("\r\n\0", 3)) == AnsiString::npos;
}

void CheckFile(const LayoutFile& file) {
  FUZZ_REQUIRE(file.names.size() == file.layouts.size());
  for (const AnsiString& name : file.names) FUZZ_REQUIRE(IsCleanLine(name));
  for (const LayoutEntry& entry : file.layouts) {
    FUZZ_REQUIRE(entry.cols >= 1);
    FUZZ_REQUIRE(IsCleanLine(entry.keys));
  }
}

// A UTF-8 file's names and keys are its characters as code page bytes: each is text of the file the
// C library converts, and the first line with a character the code page lacks is the one reported.
// The reader converts a whole buffer ahead, more than the longest input, so all of it is converted.
void CheckDecoded(const LayoutFile& file, const std::uint8_t* data, std::size_t size) {
  const fuzz::DataFile decoded = fuzz::ReadAsDataFile(data, size);
  std::string text;
  for (char c : decoded.bytes)
    if (c != '\r') text.push_back(c);
  if (size < 65536) FUZZ_REQUIRE(file.unmappedLine == decoded.unmappedLine);
  for (const AnsiString& name : file.names) FUZZ_REQUIRE(text.find(name) != std::string::npos);
  for (const LayoutEntry& entry : file.layouts) FUZZ_REQUIRE(text.find(entry.keys) != std::string::npos);
}

// The grid of one layout: cells 0..total-1 in row order hold keys, the rest of the last row is empty,
// every key sits in its own cell of a regular grid inside the frame, and the exit key reaches the right
// edge of the grid.
void CheckMat(const Mat& mat, int index, const Group& group, const LayoutEntry& entry, const TGroupBox& frame) {
  const int n = group.count;
  const int length = static_cast<int>(entry.keys.size());
  const int total = length + n + 3;
  FUZZ_REQUIRE(mat.cols == entry.cols && mat.cols >= 1);
  FUZZ_REQUIRE(mat.rows == (total + mat.cols - 1) / mat.cols);
  FUZZ_REQUIRE(static_cast<int>(mat.keys.size()) == mat.rows);
  for (const auto& row : mat.keys) FUZZ_REQUIRE(static_cast<int>(row.size()) == mat.cols);
  FUZZ_REQUIRE(mat.lastKey != nullptr);
  FUZZ_REQUIRE(mat.row >= 0 && mat.row < mat.rows && mat.col >= 0 && mat.col < mat.cols);
  FUZZ_REQUIRE(mat.keys[mat.row][mat.col] != nullptr);
  FUZZ_REQUIRE(mat.group == &group);

  const MButton* first = mat.keys[0][0];
  FUZZ_REQUIRE(first != nullptr);
  const int w = first->Width();
  const int h = first->Height();
  FUZZ_REQUIRE(w >= 1 && h >= 1);
  std::vector<int> targets;
  for (int i = 0; i < mat.rows * mat.cols; ++i) {
    const int r = i / mat.cols;
    const int c = i % mat.cols;
    const MButton* key = mat.keys[r][c];
    if (i >= total) {
      FUZZ_REQUIRE(key == nullptr);  // only right of the exit key, in the last row
      FUZZ_REQUIRE(r == mat.rows - 1);
      continue;
    }
    FUZZ_REQUIRE(key != nullptr);
    FUZZ_REQUIRE(key->row == r && key->col == c);
    FUZZ_REQUIRE(key->Parent() == &frame && key->Owner() == &frame);
    FUZZ_REQUIRE(key->Left() >= 0 && key->Top() >= 0 && key->Width() >= 1 && key->Height() >= 1);
    FUZZ_REQUIRE(key->Left() + key->Width() <= frame.Width());
    FUZZ_REQUIRE(key->Top() + key->Height() <= frame.Height());
    FUZZ_REQUIRE(key->Left() == 10 + c * w && key->Top() == 17 + r * h && key->Height() == h);
    FUZZ_REQUIRE(key->Width() == (i == total - 1 ? (mat.cols - c) * w : w));
    FUZZ_REQUIRE((key == mat.lastKey) == (i == total - 1));
    if (i < length) FUZZ_REQUIRE(key->ch == entry.keys[i]);
    const bool isSwitch = i >= length && i < length + n - 1;
    if (isSwitch) {
      FUZZ_REQUIRE(key->target >= 0 && key->target < n && key->target != index);
      FUZZ_REQUIRE(key->Caption() == group.names[key->target]);
      targets.push_back(key->target);
    } else {
      FUZZ_REQUIRE(key->target == -1);
    }
  }
  // One switch key for every other layout, in ascending order.
  std::vector<int> others;
  for (int k = 0; k < n; ++k)
    if (k != index) others.push_back(k);
  FUZZ_REQUIRE(targets == others);
}

// Layout k's keys are all shown and usable when it is the current layout, and all hidden otherwise.
void CheckVisibility(const Group& group, int k) {
  for (const auto& row : group.layouts[k]->keys)
    for (const MButton* key : row) {
      if (!key) continue;
      FUZZ_REQUIRE(key->Visible() == (k == group.current));
      FUZZ_REQUIRE(key->Enabled() == (k == group.current));
    }
}

// The focus is on the cursor's key of the current layout, with the guard armed.
void CheckFocus(const Group& group, const TForm& form) {
  FUZZ_REQUIRE(group.current >= 0 && group.current < group.count);
  const Mat& shown = *group.layouts[group.current];
  FUZZ_REQUIRE(!shown.moving);
  FUZZ_REQUIRE(shown.row >= 0 && shown.row < shown.rows && shown.col >= 0 && shown.col < shown.cols);
  FUZZ_REQUIRE(shown.keys[shown.row][shown.col] != nullptr);
  FUZZ_REQUIRE(form.ActiveControl() == shown.keys[shown.row][shown.col]);
  FUZZ_REQUIRE(group.frame->Caption() == shown.title);
}

// Exactly the current layout is shown, and the focus is on its cursor's key.
void CheckShown(const Group& group, const TForm& form) {
  if (group.count == 0) {
    FUZZ_REQUIRE(group.current == -1);
    FUZZ_REQUIRE(form.ActiveControl() == nullptr);
    return;
  }
  for (int k = 0; k < group.count; ++k) CheckVisibility(group, k);
  CheckFocus(group, form);
}

void CheckKeyboard(const Group& group, const LayoutFile& file, const TForm& form) {
  FUZZ_REQUIRE(group.count == static_cast<int>(group.layouts.size()));
  FUZZ_REQUIRE(group.count == static_cast<int>(group.names.size()));
  FUZZ_REQUIRE(group.names == file.names);  // reading the same file twice gives the same keyboard
  FUZZ_REQUIRE(group.error == file.error);
  std::size_t keys = 0;
  for (int k = 0; k < group.count; ++k) {
    CheckMat(*group.layouts[k], k, group, file.layouts[k], *group.frame);
    keys += file.layouts[k].keys.size() + group.count + 3;
  }
  FUZZ_REQUIRE(keys <= static_cast<std::size_t>(kMaxKeys));
  FUZZ_REQUIRE(group.frame->Controls().size() == keys);  // no key outside a grid
  CheckShown(group, form);
}

// Where the grid's rule takes the cursor: the keyboard must follow it, and land on a key.
void ExpectedMove(const Mat& mat, WORD key, int& row, int& col) {
  const KeyPlace to = mat.grid.Place(mat.grid.Step(mat.row * mat.cols + mat.col, static_cast<Arrow>(key - VK_LEFT)));
  FUZZ_REQUIRE(mat.keys[to.row][to.col] != nullptr);
  row = to.row;
  col = to.col;
}

void Move(TForm& form, Group& group, WORD key) {
  Mat& mat = *group.layouts[group.current];
  const TControl* before = form.ActiveControl();
  int row = 0, col = 0;
  ExpectedMove(mat, key, row, col);
  form.KeyDown(key, {}, false);
  FUZZ_REQUIRE(form.ActiveControl() == before);  // the press moves nothing: the guard holds the focus
  form.KeyUp(key, {}, false);
  FUZZ_REQUIRE(mat.row == row && mat.col == col);
  CheckFocus(group, form);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz::WriteInput("set.inf", data, size);
  LayoutFile file = ReadLayoutFile(path, kFrameWidth, kFrameHeight);
  CheckFile(file);
  CheckDecoded(file, data, size);

  int errors = 0;
  Application->SetErrorBox([&errors](const AnsiString&, const AnsiString&) { ++errors; });
  auto* form = new TForm;
  form->SetBounds(0, 0, 848, 560);
  auto* frame = new TGroupBox(form);
  frame->SetBounds(8, 160, kFrameWidth, kFrameHeight);
  frame->SetParent(form);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  auto* list = new TListBox(form);
  list->SetParent(form);
  form->Show();

  auto group = std::make_unique<Group>(frame, path, memo, list, form);
  CheckKeyboard(*group, file, *form);
  if (group->count > 0) {
    // The arrows come from the input's first bytes, so the fuzzer steers the moves too.
    static const WORD kArrows[4] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
    for (std::size_t i = 0; i < std::min<std::size_t>(size, kMaxMoves); ++i) Move(*form, *group, kArrows[data[i] % 4]);
    // Every layout in turn, from the last: only the one left and the one shown change. Moving on each
    // of a hundred layouts would add nothing but time, so the moves are tried on a few.
    for (int k = group->count - 1; k >= 0; --k) {
      int previous = group->current;
      group->SwitchTo(k);
      FUZZ_REQUIRE(group->current == k);
      CheckVisibility(*group, previous);
      CheckVisibility(*group, k);
      CheckFocus(*group, *form);
      if (k < 4 || k == group->count - 1) {
        Move(*form, *group, VK_UP);
        Move(*form, *group, VK_RIGHT);
      }
    }
    CheckShown(*group, *form);
  }
  FUZZ_REQUIRE(errors == 0);

  group.reset();
  delete form;
  Application->SetErrorBox({});
  return 0;
}

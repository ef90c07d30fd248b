// The scanner on its own, over a keyboard of rows of keys, on the door's clock as tests give it: what
// each switch does, the clock's steps with one switch, and its rest after its rounds. The scanner in the
// real window, with the list, the text and cues, is in scan_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scanner.h"

namespace {

// A keyboard for the scanner to step over, rows of so many keys: it keeps the cursor as the window's
// keyboard does and writes down every mark and every pick.
class RowsSurface : public TScanSurface {
 public:
  explicit RowsSurface(std::vector<int> rows) : rows_(std::move(rows)) {}

  Place Where() const override { return Place::Keyboard; }
  void TopRow() override { row_ = key_ = 0; }
  bool NextRow() override {
    key_ = 0;
    row_ = (row_ + 1) % static_cast<int>(rows_.size());
    return row_ != 0;
  }
  void RowStart() override { key_ = 0; }
  bool NextKey() override {
    if (key_ + 1 == rows_[row_]) return false;
    ++key_;
    return true;
  }
  // Only a keyboard here: the scanner reaches the list and the text only where the surface says it is.
  bool NextWord() override { return false; }
  void LeaveWords() override {}
  bool NextCaret() override { return false; }
  void Select() override { log += "pick " + Cell() + "; "; }
  bool Closed() const override { return false; }
  void Show(Mark mark) override { log += (mark == Mark::Row ? "row " + std::to_string(row_) : "key " + Cell()) + "; "; }

  std::string log;

 private:
  std::string Cell() const { return std::to_string(row_) + "." + std::to_string(key_); }
  std::vector<int> rows_;
  int row_ = 0, key_ = 0;
};

constexpr int kNext = 1, kSelect = 2, kOther = 3;

void Tap(TScanner& scanner, int key, TClock at) {
  scanner.Press(key, false, at);
  scanner.Release(key, at);
}

TEST(ScannerTest, TwoSwitchesStepAndPickAndTheClockNeverMoves) {
  RowsSurface surface({3, 2});
  TScanner scanner({.mode = TScanSettings::Mode::Two, .next = {kNext}, .select = {kSelect}}, surface);
  EXPECT_EQ(scanner.NextDeadline(), TClock{0}) << "the first mark shows at the door's first tick";
  scanner.Tick(0);
  EXPECT_FALSE(scanner.Press(kOther, false, 10)) << "a key that is no switch goes on to the key map";
  for (int key : {kNext, kNext, kSelect, kNext, kNext, kNext, kSelect, kSelect}) Tap(scanner, key, 100);
  EXPECT_TRUE(scanner.Press(kSelect, false, 200));
  EXPECT_TRUE(scanner.Press(kSelect, true, 300)) << "a held switch is still taken";
  EXPECT_EQ(surface.log,
            "row 0; row 1; row 0; key 0.0; key 0.1; key 0.2; row 0; key 0.0; pick 0.0; row 0; key 0.0; ")
      << "the rows wrap; past a row's last key the row as a whole again; a pick goes back to the top row; "
         "a held switch picks once";
  EXPECT_EQ(scanner.NextDeadline(), std::nullopt) << "two switches wait for their user";
}

TEST(ScannerTest, OneSwitchStepsOnTheClockAndRestsAfterItsRounds) {
  RowsSurface surface({3, 2});
  const TScanSettings settings{
      .mode = TScanSettings::Mode::One, .next = {}, .select = {kSelect}, .step = 1000, .first = 1500, .cycles = 2};
  TScanner scanner(settings, surface);
  scanner.Tick(0);
  Tap(scanner, kSelect, 100);
  EXPECT_EQ(scanner.NextDeadline(), TClock{1600}) << "the first step waits `first` after a press";
  scanner.Tick(1599);
  EXPECT_EQ(surface.log, "row 0; key 0.0; ") << "nothing before it is due";
  scanner.Tick(1600);
  EXPECT_EQ(scanner.NextDeadline(), TClock{2600}) << "then one every `step`";
  scanner.Tick(2600);
  Tap(scanner, kSelect, 3000);
  for (TClock at : {4500, 5500, 6500, 7500}) scanner.Tick(at);
  EXPECT_EQ(surface.log,
            "row 0; key 0.0; key 0.1; key 0.2; pick 0.2; row 0; row 1; row 0; row 1; row 0; row 0; ")
      << "after two rounds with no press the mark rests on the top row";
  EXPECT_EQ(scanner.Now(), TScanner::State::Resting);
  EXPECT_EQ(scanner.NextDeadline(), std::nullopt);
  Tap(scanner, kSelect, 9000);
  EXPECT_EQ(surface.log.substr(surface.log.size() - 14), "row 0; row 0; ") << "a press only wakes it: nothing picked";
  EXPECT_EQ(scanner.NextDeadline(), TClock{10500});
}

}  // namespace

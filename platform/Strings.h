// The abstract string list: what a room needs to fill a list without knowing which control shows it.
// TListBox's Items implement it; tests use TStringList.
#pragma once

#include <vector>

#include "System.h"

class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Clear() = 0;
  virtual void Add(const AnsiString& s) = 0;
  virtual int Count() const = 0;
  // Raises EListError "List index out of bounds (%d)" for an index outside the items.
  virtual AnsiString Get(int index) const = 0;
  AnsiString operator[](int index) const { return Get(index); }
};

// A plain list held in memory.
class TStringList : public TStrings {
 public:
  void Clear() override { items_.clear(); }
  void Add(const AnsiString& s) override { items_.push_back(s); }
  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;

 private:
  std::vector<AnsiString> items_;
};

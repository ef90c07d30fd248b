// The standard controls: push button, group frame, label, multi-line editor and list box. Defined in
// StdCtrls.cpp, and Memo.cpp for the editor and its lines (TMemo, TMemoLines), the largest of them.
// The editor's text is CP1251 bytes with CR LF line breaks; selection positions count bytes from 0
// and the caret stands at the selection's end.
#pragma once

#include "Controls.h"
#include "Strings.h"

// Enter (no Shift, Ctrl or Alt) clicks it on every press, auto-repeats included; the release of a
// Space that was pressed on it clicks it too. The form moves the focus for arrows and Tab.
class TButton : public TWinControl {
 public:
  explicit TButton(TControl* owner);
  bool Focusable() const override { return true; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;

 private:
  bool spacePressed_ = false;
};

class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TControl* owner);
  // A band marked around some of its children (the scanned row), in its own pixels; width 0: none.
  // Where it lies, the focused child shows no mark of its own: the band is the mark.
  void SetBand(int left, int top, int width, int height);

 private:
  int band_[4] = {0, 0, 0, 0};
};

// The label takes the size of its caption; a line feed starts a new line.
class TLabel : public TControl {
 public:
  explicit TLabel(TControl* owner);
  void SetCaption(const AnsiString& caption) override;

 private:
  void Resize();
};

class TMemo;

// The editor's lines. Add appends a line and a line break and puts the caret at the very end.
class TMemoLines : public TStrings {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  void Clear() override;
  void Add(const AnsiString& s) override;
  int Count() const override;
  AnsiString Get(int index) const override;
  // Between these the editor's peer is told nothing; EndUpdate shows the whole text once.
  void BeginUpdate();
  void EndUpdate();

 private:
  TMemo& memo_;
};

enum class TScrollStyle { ssNone, ssVertical };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TControl* owner);

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& text);
  TMemoLines* Lines() { return &lines_; }

  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  AnsiString SelText() const { return text_.substr(selStart_, selLength_); }
  void SetSelStart(int position);   // an empty selection there
  void SetSelLength(int length);    // selects from the start; the caret goes to the end, in view
  void SetSelText(const AnsiString& text);  // replaces the selection, read-only or not
  // Selects `length` bytes from `start` in one step: what SetSelStart(start) then SetSelLength(length)
  // leave, told to the peer once.
  void Select(int start, int length);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool hide) { hideSelection_ = hide; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style);

  bool Focusable() const override { return true; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void PointerDown(int where) override;
  void ShowChanges() override;

  TNotifyEvent OnChange;  // the text changed, by any of the calls above or the lines'

 private:
  friend class TMemoLines;
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void ShowSelection();  // tells the peer now, or once the input under way is handled
  int MoveCaret(WORD key, int caret) const;  // the headless caret rules

  AnsiString text_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool readOnly_ = false;
  bool hideSelection_ = true;
  bool updating_ = false;
  bool selectionUnshown_ = false;  // the peer hears of the selection once the input is handled
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  TMemoLines lines_{*this};
};

class TListBox;

// The list's items, in the order they were added.
class TListBoxItems : public TStrings {
 public:
  explicit TListBoxItems(TListBox& list) : list_(list) {}
  void Clear() override;
  void Add(const AnsiString& s) override;
  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;

 private:
  friend class TListBox;
  TListBox& list_;
  std::vector<AnsiString> items_;
};

// Arrows move the selection after the list's OnKeyDown has run.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TControl* owner);

  TListBoxItems* Items() { return &items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // -1 or an index outside the items selects nothing
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  bool Focusable() const override { return true; }
  void KeyDown(WORD& key, TShiftState shift) override;
  void PointerDown(int where) override;
  void ShowChanges() override;

 private:
  friend class TListBoxItems;
  void ShowItems(const AnsiString* added);  // added: one item at the end; null: any other change
  TListBoxItems items_{*this};
  int itemIndex_ = -1;
  bool itemsUnshown_ = false;  // the peer gets the whole list once the input is handled
  int itemHeight_ = 16;
};

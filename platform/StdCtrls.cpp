#include "StdCtrls.h"

#include <algorithm>

#include "Exception.h"
#include "Forms.h"

TButton::TButton(TControl* owner) : TWinControl(owner, TControlKind::Button) { SetTabStop(true); }

void TButton::KeyDown(WORD& key, TShiftState shift) {
  // Arrows never reach the button's own handler: the window moves the focus instead.
  if (key >= VK_LEFT && key <= VK_DOWN) {
    if (TForm* form = Form()) form->SelectSibling(this, key == VK_RIGHT || key == VK_DOWN);
    return;
  }
  DoKeyDown(key, shift);
  if (key == VK_RETURN && shift.Empty()) Click();
  if (key == VK_SPACE) spacePressed_ = true;
}

void TButton::KeyUp(WORD& key, TShiftState shift) {
  bool clickBySpace = key == VK_SPACE && spacePressed_;
  if (key == VK_SPACE) spacePressed_ = false;
  DoKeyUp(key, shift);
  if (clickBySpace && Focused()) Click();
}

TGroupBox::TGroupBox(TControl* owner) : TWinControl(owner, TControlKind::GroupBox) {}

void TGroupBox::SetBand(int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) left = top = width = height = 0;
  const int band[4] = {left, top, width, height};
  if (std::equal(band, band + 4, band_)) return;
  std::copy(band, band + 4, band_);
  Peer().SetBand(left, top, width, height);
}

TLabel::TLabel(TControl* owner) : TControl(owner, TControlKind::Label) {}

void TLabel::SetCaption(const AnsiString& caption) {
  TControl::SetCaption(caption);
  Resize();
}

void TLabel::Resize() {
  int width = 0, height = 0;
  if (Peer().MeasureCaption(Caption(), width, height)) SetBounds(Left(), Top(), width, height);
}

// ---- TListBox ----

void TListBoxItems::Clear() {
  if (items_.empty() && list_.itemIndex_ == -1) return;  // the peer shows an empty list already
  items_.clear();
  list_.itemIndex_ = -1;
  list_.ShowItems(nullptr);
}

void TListBoxItems::Add(const AnsiString& s) {
  items_.push_back(s);
  list_.ShowItems(&s);
}

AnsiString TListBoxItems::Get(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<std::size_t>(index)];
}

TListBox::TListBox(TControl* owner) : TWinControl(owner, TControlKind::ListBox) { SetTabStop(true); }

void TListBox::SetItemIndex(int index) {
  if (index < 0 || index >= items_.Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  if (!itemsUnshown_) Peer().SetItemIndex(index);
}

// A list emptied and refilled while one input is handled reaches the peer as one refill, so that it
// never shows (or tells a screen reader of) the empty list between.
void TListBox::ShowItems(const AnsiString* added) {
  if (itemsUnshown_) return;
  TForm* form = Form();
  if (form && form->ShowWhenHandled(this)) {
    itemsUnshown_ = true;
    return;
  }
  if (added)
    Peer().AddItem(*added);
  else
    Peer().SetItems(items_.items_);
}

void TListBox::ShowChanges() {
  if (!itemsUnshown_) return;
  itemsUnshown_ = false;
  Peer().SetItems(items_.items_);
  if (itemIndex_ >= 0) Peer().SetItemIndex(itemIndex_);
}

void TListBox::SetItemHeight(int height) {
  if (height == itemHeight_) return;
  itemHeight_ = height;
  Peer().SetItemHeight(height);
}

void TListBox::KeyDown(WORD& key, TShiftState shift) {
  DoKeyDown(key, shift);
  int count = items_.Count();
  if (count == 0) return;
  int page = std::max(1, Peer().VisibleItems() - 1);
  int index = itemIndex_;
  switch (key) {
    case VK_UP:
    case VK_LEFT: index = index < 0 ? 0 : std::max(0, index - 1); break;
    case VK_DOWN:
    case VK_RIGHT: index = index < 0 ? 0 : std::min(count - 1, index + 1); break;
    case VK_HOME: index = 0; break;
    case VK_END: index = count - 1; break;
    case VK_PRIOR: index = std::max(0, index - page); break;
    case VK_NEXT: index = std::min(count - 1, std::max(0, index) + page); break;
    default: return;
  }
  SetItemIndex(index);
}

void TListBox::PointerDown(int where) {
  if (where >= 0 && where < items_.Count()) SetItemIndex(where);
}

#include <algorithm>

#include "Exception.h"
#include "Forms.h"

TControl::TControl(TControl* owner, TControlKind kind)
    : owner_(owner), kind_(kind), peer_(Backend().CreatePeer(this, kind)) {
  if (owner_) owner_->owned_.push_back(this);
}

TControl::~TControl() {
  DestroyOwned();
  // A form being destroyed is no TForm any more by now, so only a control on a form hands its focus back.
  if (kind_ != TControlKind::Form)
    if (TForm* form = Form()) {
      form->FocusLostBy(this);
      form->Forget(this);
    }
  SetParent(nullptr);
  if (owner_) std::erase(owner_->owned_, this);
}

void TControl::DestroyOwned() {
  // Newest first, so children die before their frames.
  while (!owned_.empty()) {
    TControl* last = owned_.back();
    owned_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
}

TWinControl::~TWinControl() {
  for (TControl* child : children_) child->parent_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  peer_->SetParent(parent_ ? &parent_->Peer() : nullptr);
  if (parent_) {
    peer_->SetBounds(left_, top_, width_, height_);
    ApplyFont();
    peer_->SetEnabled(enabled_);
    peer_->SetVisible(visible_);
  }
}

TForm* TControl::Form() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->kind_ == TControlKind::Form ? static_cast<TForm*>(const_cast<TControl*>(c)) : nullptr;
}

// A value the control already has is not sent to the peer again: each one sent can cost Qt a relayout
// or a repaint, and the window's handlers set the same caption or size again on many keys.
void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  peer_->SetBounds(left, top, width, height);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  peer_->SetVisible(visible);
  if (!visible) LoseFocusIfInside();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  peer_->SetEnabled(enabled);
  if (!enabled) LoseFocusIfInside();
}

void TControl::LoseFocusIfInside() {
  TForm* form = Form();
  if (!form || form == this) return;  // a hidden window keeps its focused control for its return
  for (TControl* c = form->ActiveControl(); c; c = c->parent_) {
    if (c == this) {
      form->FocusLostBy(form->ActiveControl());
      return;
    }
  }
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

void TControl::SetCaption(const AnsiString& caption) {
  if (caption == caption_) return;  // a peer starts with the empty caption, as the control does
  caption_ = caption;
  peer_->SetCaption(caption);
}

void TControl::SetAccessibleName(const AnsiString& name) {
  if (name == accessibleName_) return;
  accessibleName_ = name;
  peer_->SetAccessibleName(name);
}

void TControl::SetAccessibleDescription(const AnsiString& description) {
  if (description == accessibleDescription_) return;
  accessibleDescription_ = description;
  peer_->SetAccessibleDescription(description);
}

void TControl::SetFont(const TFont& font) {
  if (!parentFont_ && font == font_) return;
  font_ = font;
  parentFont_ = false;
  ApplyFont();
  if (auto* win = dynamic_cast<TWinControl*>(this)) win->FontChanged();
}

void TControl::ApplyFont() {
  if (parentFont_ && parent_) font_ = parent_->font_;
  peer_->SetFont(font_);
}

void TWinControl::FontChanged() {
  for (TControl* child : children_) {
    if (!child->parentFont_) continue;
    child->ApplyFont();
    if (auto* win = dynamic_cast<TWinControl*>(child)) win->FontChanged();
  }
}

bool TControl::Focused() const {
  TForm* form = Form();
  return form && form->ActiveControl() == this;
}

void TControl::SetFocus() {
  TForm* form = Form();
  if (!form || !CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  form->FocusControl(this);
}

void TControl::KeyDown(WORD& key, TShiftState shift) { DoKeyDown(key, shift); }

void TControl::KeyUp(WORD& key, TShiftState shift) { DoKeyUp(key, shift); }

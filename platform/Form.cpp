// The window: focus changes and the routing of input to the focused control.
//
// Keys, as the form routes them:
//   focus on    | press                                   | release (auto-repeats dropped)
//   ------------+-----------------------------------------+--------------------------------------
//   any control | Tab / Shift+Tab: next / previous tab stop, no OnKeyDown
//   button      | arrows: next / previous sibling;        | OnKeyUp; Space pressed on it clicks
//               | others: OnKeyDown; plain Enter clicks   |
//   editor      | OnKeyDown, then the caret moves         | OnKeyUp
//   list        | OnKeyDown, then the selection moves     | OnKeyUp
//   the form    | Tab: first / last tab stop              | nothing
#include <algorithm>
#include <cmath>
#include <utility>

#include "Exception.h"
#include "Forms.h"

TForm::TForm() : TWinControl(nullptr, TControlKind::Form) { SetVisible(false); }

TForm::~TForm() {
  if (Application->Door().Target() == this) Application->Door().SetTarget(nullptr);
  // The controls go while this is still a form, and without focus events: nothing is left to run them.
  focused_ = nullptr;
  pressed_ = nullptr;
  DestroyOwned();
}

int TForm::Scale(int designPixels) const {
  double screen = Screen->PixelsPerInch();
  return static_cast<int>(std::lround(designPixels * screen / designPixelsPerInch_));
}

void TForm::Show() {
  SetVisible(true);
  Peer().Show();
}

void TForm::Resized(int width, int height) {
  if (width == Width() && height == Height()) return;
  Guard([&] {
    SetBounds(Left(), Top(), width, height);
    if (OnResize) OnResize(this);
  });
}

void TForm::Close() {
  SetVisible(false);
  Peer().Close();
  if (Application->Door().Target() == this) Application->Door().Close();  // no more keys, no more steps
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::Guard(const std::function<void()>& action) {
  ++guards_;
  try {
    action();
  } catch (const Exception& e) {
    caught_.push_back(e.Message);
  } catch (const std::exception& e) {
    caught_.push_back(e.what());
  } catch (...) {
    caught_.push_back("");
  }
  if (--guards_ > 0) return;
  ShowChanges();
  for (const AnsiString& message : std::exchange(caught_, {})) Application->ShowException(Exception(message));
}

bool TForm::ShowWhenHandled(TControl* control) {
  if (guards_ == 0) return false;
  if (std::find(changed_.begin(), changed_.end(), control) == changed_.end()) changed_.push_back(control);
  return true;
}

void TForm::Forget(TControl* control) { std::erase(changed_, control); }

void TForm::ShowChanges() {
  std::vector<TControl*> changed = std::exchange(changed_, {});
  for (TControl* control : changed) control->ShowChanges();
}

// ---- Focus ----

void TForm::FocusControl(TControl* control) {
  if (control && !control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  unsigned change = ++focusChanges_;
  if (control == focused_) return;
  TControl* old = focused_;
  if (old && old != exiting_) {
    exiting_ = old;
    try {
      old->DoExit();
    } catch (...) {
      exiting_ = nullptr;
      throw;
    }
    exiting_ = nullptr;
    if (change != focusChanges_) return;  // the OnExit handler placed the focus itself
  }
  if (control && !control->CanFocus()) control = nullptr;  // the OnExit handler hid it
  focused_ = control;
  if (control) {
    control->Peer().TakeFocus();
    control->DoEnter();
  } else {
    Peer().DropFocus();
  }
}

void TForm::FocusLostBy(TControl* control) {
  if (!control || focused_ != control) return;
  ++focusChanges_;
  focused_ = nullptr;
  control->Peer().DropFocus();
  if (control != exiting_) control->DoExit();
}

namespace {
void CollectFocusable(const TWinControl* parent, std::vector<TControl*>& out) {
  for (TControl* child : parent->Controls()) {
    if (child->Focusable()) out.push_back(child);
    if (auto* win = dynamic_cast<const TWinControl*>(child)) CollectFocusable(win, out);
  }
}

// The next candidate after `from` in `order`, wrapping; `from` may be absent (then the first or last).
template <class Accept>
TControl* NextIn(const std::vector<TControl*>& order, TControl* from, bool forward, Accept accept) {
  int n = static_cast<int>(order.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == from) at = i;
  for (int step = 1; step <= n; ++step) {
    int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
    if (order[i] != from && accept(order[i])) return order[i];
  }
  return nullptr;
}
}  // namespace

void TForm::SelectSibling(TControl* from, bool forward) {
  if (!from->Parent()) return;
  const auto& siblings = from->Parent()->Controls();
  std::vector<TControl*> order(siblings.begin(), siblings.end());
  if (TControl* next = NextIn(order, from, forward, [](TControl* c) { return c->CanFocus(); })) FocusControl(next);
}

void TForm::SelectTabStop(TControl* from, bool forward) {
  std::vector<TControl*> order;
  CollectFocusable(this, order);
  auto accept = [](TControl* c) { return c->TabStop() && c->CanFocus(); };
  if (TControl* next = NextIn(order, from, forward, accept)) FocusControl(next);
}

// ---- Input ----

void TForm::KeyDown(WORD key, TShiftState shift, bool autoRepeat) {
  Guard([&] {
    if (key == VK_TAB && !shift.ctrl && !shift.alt) {
      SelectTabStop(focused_, !shift.shift);
      return;
    }
    if (focused_) focused_->KeyDown(key, shift);
  });
}

void TForm::KeyUp(WORD key, TShiftState shift, bool autoRepeat) {
  if (autoRepeat) return;  // a held key releases only once, at the end
  Guard([&] {
    if (focused_) focused_->KeyUp(key, shift);
  });
}

void TForm::PointerDown(TControl* control, int where) {
  pressed_ = nullptr;
  if (!control || !control->Showing()) return;
  Guard([&] {
    if (control->Focusable() && !control->Focused()) FocusControl(control);
    if (!control->Focused()) return;  // something took the focus back: the press is dropped
    control->PointerDown(where);
    if (control->Kind() == TControlKind::Button) pressed_ = control;
  });
}

void TForm::PointerUp(TControl* control) {
  TControl* pressed = pressed_;
  pressed_ = nullptr;
  if (!pressed || pressed != control) return;
  Guard([&] {
    if (pressed->Focused()) pressed->Click();
  });
}

void TForm::Activate() {
  if (activated_) return;
  activated_ = true;
  // The focus is on its way to the first tab stop; a focus request in OnActivate drops that move.
  unsigned change = ++focusChanges_;
  Guard([&] {
    if (OnActivate) OnActivate(this);
  });
  if (change != focusChanges_ || focused_) return;
  Guard([&] { SelectTabStop(nullptr, true); });
}

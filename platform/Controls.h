// The base classes of every control. A control is owned by the control that created it (its Owner,
// which deletes it) and placed in a windowed control (its Parent); the creation order among a
// parent's children is the tab order. Geometry is in screen pixels relative to the parent.
#pragma once

#include <memory>
#include <vector>

#include "Events.h"
#include "Peer.h"

class TForm;
class TWinControl;

struct TFont {
  AnsiString Name = "MS Sans Serif";
  int Height = -13;  // negative: the characters' pixel height
  int Color = 0;     // RGB; 0 is the window text colour

  bool operator==(const TFont&) const = default;
};

class TControl : public TObject {
 public:
  TControl(TControl* owner, TControlKind kind);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControl* Owner() const { return owner_; }
  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);
  TForm* Form() const;  // the form this control sits on, or null

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  virtual void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  void SetVisible(bool visible);
  void SetEnabled(bool enabled);
  // Visible and enabled, and so are all of its parents.
  bool Showing() const;

  const AnsiString& Caption() const { return caption_; }
  virtual void SetCaption(const AnsiString& caption);

  // What a screen reader says for the control where its caption does not read aloud (empty: the
  // caption), and what it adds to that, such as where the control stands.
  void SetAccessibleName(const AnsiString& name);
  void SetAccessibleDescription(const AnsiString& description);
  const AnsiString& AccessibleName() const { return accessibleName_; }

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

  // Can hold the input focus at all (labels and frames cannot).
  virtual bool Focusable() const { return false; }
  bool CanFocus() const { return Focusable() && Showing(); }
  bool Focused() const;
  // Raises EInvalidOperation when the control is hidden or disabled.
  void SetFocus();

  TControlKind Kind() const { return kind_; }
  TPeer& Peer() const { return *peer_; }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnClick;

  // Raise the events; the form's input routing and the controls' own handling call these.
  void DoEnter() { if (OnEnter) OnEnter(this); }
  void DoExit() { if (OnExit) OnExit(this); }
  void DoKeyDown(WORD& key, TShiftState shift) { if (OnKeyDown) OnKeyDown(this, key, shift); }
  void DoKeyUp(WORD& key, TShiftState shift) { if (OnKeyUp) OnKeyUp(this, key, shift); }
  virtual void Click() { if (OnClick) OnClick(this); }

  // The control's own answer to a key, after its OnKeyDown / OnKeyUp (the form routes keys here).
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  // A pointer press; `where` is an item index for a list, a byte position for an editor.
  virtual void PointerDown(int where) {}
  // Tells the peer what changed while the input was handled (see TForm::ShowWhenHandled).
  virtual void ShowChanges() {}

 protected:
  void ApplyFont();
  void DestroyOwned();  // deletes the controls this one owns

 private:
  friend class TWinControl;
  void LoseFocusIfInside();

  TControl* owner_;
  std::vector<TControl*> owned_;
  TWinControl* parent_ = nullptr;
  TControlKind kind_;
  std::unique_ptr<TPeer> peer_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = false;
  bool parentFont_ = true;
  AnsiString caption_;
  AnsiString accessibleName_;
  AnsiString accessibleDescription_;
  TFont font_;
};

// Shows many of a frame's children at once: while it lives the backend keeps the frame itself off the
// screen, so that they appear with it in one step, not one by one. The controls' own state does not
// change; nothing inside the frame should hold the focus meanwhile. With `held` false it does nothing:
// a frame whose children are all shown already would only be painted again, whole.
class TShowTogether {
 public:
  TShowTogether(TControl* frame, bool held) : frame_(held ? frame : nullptr) {
    if (frame_) frame_->Peer().HoldChildren(true);
  }
  ~TShowTogether() {
    if (frame_) frame_->Peer().HoldChildren(false);
  }
  TShowTogether(const TShowTogether&) = delete;
  TShowTogether& operator=(const TShowTogether&) = delete;

 private:
  TControl* frame_;
};

// A control that can hold children.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  const std::vector<TControl*>& Controls() const { return children_; }

 private:
  friend class TControl;
  void FontChanged();
  std::vector<TControl*> children_;
};

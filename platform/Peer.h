// What a backend must do to show the controls. A control keeps all of its own state and tells its
// peer what changed; the peer only draws it and reports raw input back to the form.
// The default peer does nothing, so the library runs headless with no backend at all.
#pragma once

#include <memory>
#include <vector>

#include "System.h"

class TControl;
class TForm;
class TTimer;
struct TFont;

class TPeer {
 public:
  virtual ~TPeer() = default;
  virtual void SetParent(TPeer* parent) {}
  virtual void SetBounds(int left, int top, int width, int height) {}
  virtual void SetVisible(bool visible) {}
  virtual void SetEnabled(bool enabled) {}
  virtual void SetCaption(const AnsiString& caption) {}
  virtual void SetFont(const TFont& font) {}
  virtual void TakeFocus() {}  // the layer moved its focus here
  virtual void DropFocus() {}  // the layer moved its focus to the form itself
  // What a screen reader says for the control; empty: its caption.
  virtual void SetAccessibleName(const AnsiString& name) {}
  virtual void SetAccessibleDescription(const AnsiString& description) {}
  // Frame: the band marked around some of its children; width 0: none.
  virtual void SetBand(int left, int top, int width, int height) {}
  // Frame: many children are about to be shown (true) or have been (false); see TShowTogether.
  virtual void HoldChildren(bool held) {}
  // Sizes a caption would take; false when the backend cannot tell.
  virtual bool MeasureCaption(const AnsiString& caption, int& width, int& height) { return false; }

  // Editor.
  virtual void SetText(const AnsiString& text) {}
  virtual void ReplaceText(int start, int length, const AnsiString& text) {}
  virtual void SetSelection(int start, int length) {}
  // Moves the caret as the editor's own key handling does, from `caret`, following the shown lines;
  // false when the backend has no layout to follow and the layer should use its own rules.
  virtual bool MoveCaret(WORD key, int& caret) { return false; }
  virtual void SetReadOnly(bool readOnly) {}
  virtual void SetVerticalScrollBar(bool shown) {}

  // List.
  virtual void SetItems(const std::vector<AnsiString>& items) {}
  virtual void AddItem(const AnsiString& item) {}
  virtual void SetItemIndex(int index) {}
  virtual void SetItemHeight(int height) {}
  virtual int VisibleItems() { return 0; }

  // Form.
  virtual void Show() {}
  virtual void Close() {}
};

enum class TControlKind { Form, Button, Memo, ListBox, GroupBox, Label };

// A backend makes peers and owns the event loop and the error box.
class TBackend {
 public:
  virtual ~TBackend() = default;
  virtual std::unique_ptr<TPeer> CreatePeer(TControl* control, TControlKind kind) = 0;
  virtual int PixelsPerInch() = 0;
  virtual void Run(TForm* mainForm) = 0;  // returns when the main form is closed
  virtual void Quit() = 0;
  virtual void ShowError(const AnsiString& title, const AnsiString& message) = 0;
  // A timer was started or stopped: the backend calls its Fire once its time has come. The headless
  // backend never does; tests fire timers themselves.
  virtual void TimerChanged(TTimer* timer) {}
  virtual void TimerGone(TTimer* timer) {}
};

// The backend in use; a headless one until another is installed.
TBackend& Backend();
void SetBackend(TBackend* backend);  // nullptr restores the headless one

// The window, the screen and the application object. Defined in Form.cpp (TForm: focus and the routing
// of input) and Application.cpp (TScreen, TApplication).
//
// The form takes input through KeyDown, KeyUp, PointerDown, PointerUp and Activate (the input door calls
// the first two, the backend or a test the others) and routes each to the focused control. Each runs
// inside Guard, the one guard of the program: an exception that escapes a handler stops there and goes
// to the application's error box, and the program goes on.
//
// Focus changes, as the form makes them:
//   request                          | effect
//   ---------------------------------+-----------------------------------------------------------
//   hidden or disabled target        | EInvalidOperation, nothing moves
//   the focused control              | nothing, but a change under way is dropped
//   another control                  | OnExit of the old one, then OnEnter of the new one; if the
//                                    | OnExit handler moved the focus itself, this change is dropped
//   focused control hidden/disabled  | the focus goes to the form itself, then OnExit of the old one
#pragma once

#include <functional>
#include <new>

#include "Exception.h"
#include "InputDoor.h"
#include "StdCtrls.h"

enum class TBorderStyle { bsSizeable, bsSingle };

class TForm : public TWinControl, public TKeyTarget {
 public:
  TForm();
  ~TForm() override;

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style) { borderStyle_ = style; }
  bool Minimizable() const { return minimizable_; }
  void SetMinimizable(bool minimizable) { minimizable_ = minimizable; }
  // A sizeable form's least client size, which the window manager keeps to; 0: any.
  int MinimumWidth() const { return minimumWidth_; }
  int MinimumHeight() const { return minimumHeight_; }
  void SetMinimumSize(int width, int height) {
    minimumWidth_ = width;
    minimumHeight_ = height;
  }
  int Color() const { return color_; }
  void SetColor(int rgb) { color_ = rgb; }
  // The resolution the design sizes were made for; Scale turns a design size into screen pixels.
  int PixelsPerInch() const { return designPixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { designPixelsPerInch_ = ppi; }
  int Scale(int designPixels) const;

  TControl* ActiveControl() const { return focused_; }  // null: the form itself
  void FocusControl(TControl* control);
  void Show();
  void Close();

  TNotifyEvent OnActivate;
  // The window was given a new client size (maximised, or resized by the window manager): the form
  // has taken it when this runs. The backend reports a size once it has settled, not every step of a
  // drag.
  TNotifyEvent OnResize;

  // Input.
  void KeyDown(WORD key, TShiftState shift, bool autoRepeat) override;
  void KeyUp(WORD key, TShiftState shift, bool autoRepeat) override;
  void PointerDown(TControl* control, int where = -1);
  void PointerUp(TControl* control);
  void Activate();  // the window became active; OnActivate runs the first time only
  bool Activated() const { return activated_; }
  // The backend's report of a settled client size; the same size again changes nothing.
  void Resized(int width, int height);

  // Focus moves the controls ask the form for.
  void SelectSibling(TControl* from, bool forward);   // arrow keys on a button
  void SelectTabStop(TControl* from, bool forward);   // Tab and Shift+Tab
  void FocusLostBy(TControl* control);                // it was hidden or disabled

  // Runs `action` as handled input; guards nest. What the action throws stops here, and the program goes
  // on after the action. Leaving the outermost guard shows what the input changed (ShowWhenHandled), then
  // the errors caught on the way, in the application's error box, in the order they came.
  void Guard(const std::function<void()>& action) override;
  // A handler may change the same state several times (an editor's selection is collapsed, moved and
  // set again); a screen reader should hear one event per change, so while input is handled a control
  // tells its peer only the end state, once, when the outermost guard is left. True: the control's
  // ShowChanges will be called then; false: no input is under way, the control tells its peer now.
  bool ShowWhenHandled(TControl* control);
  void Forget(TControl* control);  // a control that goes away

 private:
  void ShowChanges();
  int guards_ = 0;                   // input being handled, nested
  std::vector<TControl*> changed_;   // whose peers hear of their changes once the input is handled
  std::vector<AnsiString> caught_;   // what the handlers threw, shown once the input is handled

  TControl* focused_ = nullptr;
  TControl* exiting_ = nullptr;  // whose OnExit is running
  unsigned focusChanges_ = 0;    // counts requests, so a nested one can drop the one under way
  TControl* pressed_ = nullptr;  // the button under a pointer press
  bool activated_ = false;
  TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
  bool minimizable_ = true;
  int minimumWidth_ = 0, minimumHeight_ = 0;
  int color_ = 0xF0F0F0;
  int designPixelsPerInch_ = 96;
};

// The screen as the program lays out on it. A zoom enlarges everything sized from its resolution (every
// form's Scale, the focus mark) at once: the program lays out as on a screen of that many more dots per
// inch. Set it before the first form is built.
class TScreen {
 public:
  int PixelsPerInch() const;  // the zoomed resolution
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }  // 0: ask the backend
  int UnzoomedPixelsPerInch() const;
  double Zoom() const { return zoom_; }
  void SetZoom(double zoom) { zoom_ = zoom; }

 private:
  int pixelsPerInch_ = 0;
  double zoom_ = 1;
};
extern TScreen* Screen;

class TApplication {
 public:
  using ErrorBox = std::function<void(const AnsiString& title, const AnsiString& message)>;

  void Initialize() {}
  // The reference is set before the form's constructor runs, so a form may read its own global while
  // it is built; it is null again if the constructor throws.
  template <class T>
  void CreateForm(T*& reference) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
      new (memory) T();
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    Adopt(reference);
  }
  void Run();
  void Terminate();
  void DestroyForms();
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

  void ShowException(const Exception& e);
  AnsiString Title = "fivekeys";
  // Replaces the standard error box; tests record messages with it. An empty one restores the box.
  void SetErrorBox(ErrorBox box) { errorBox_ = std::move(box); }
  // Where every source of key presses comes in; it hands them to the main form.
  TInputDoor& Door() { return door_; }

 private:
  void Adopt(TForm* form);  // a new form joins the application; the first is the main form
  std::vector<TForm*> forms_;
  TInputDoor door_;
  ErrorBox errorBox_;
};
extern TApplication* Application;

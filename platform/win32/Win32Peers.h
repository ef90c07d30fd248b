// The Win32 peers: a window of the system's own controls behind each of the layer's, told what changed
// and drawing only that. Private to the Win32 backend (Win32Platform.cpp), which makes them.
#pragma once

#include <memory>

#include "Controls.h"

#include <windows.h>

class TWin32Peer : public TPeer {
 public:
  // A window of `windowClass`; a child window waiting in the parking window, or a top-level one.
  TWin32Peer(TControl* control, const wchar_t* windowClass, DWORD style, DWORD exStyle, bool topLevel = false);
  ~TWin32Peer() override;

  HWND Window() const { return window_; }
  TControl* Control() const { return control_; }

  void SetParent(TPeer* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetCaption(const AnsiString& caption) override;
  void SetFont(const TFont& font) override;
  void TakeFocus() override;
  void DropFocus() override;
  void SetAccessibleName(const AnsiString& name) override;

  // Where a pointer press at `point` (the window's own pixels) lands: an item, a byte; -1 for none.
  virtual int PlaceAt(POINT point) { return -1; }
  // Draws an owner-drawn control (the keys), asked by its parent's WM_DRAWITEM.
  virtual void Draw(const DRAWITEMSTRUCT& item) {}

 protected:
  void ShowWindowText();  // the spoken name where there is one, else the caption
  TControl* control_;
  HWND window_;
  HFONT font_ = nullptr;
  AnsiString caption_, spokenName_;
};

// The peer behind a window of the program's, or null.
TWin32Peer* PeerOf(HWND window);

std::unique_ptr<TPeer> CreateWin32Peer(TControl* control, TControlKind kind);
// The window classes of the frames and the form; once, before the first peer.
void RegisterWin32Classes();
// Where a control waits before it has a parent: a window that is never shown.
HWND ParkingWindow();
void SetParkingWindow(HWND window);

// The band's and the focus mark's thickness: as large in area as a 2-pixel outline of `outer` at 96
// dpi, scaled to the screen, inside `inner`.
int MarkWidth(SIZE outer, SIZE inner, int pixelsPerInch);

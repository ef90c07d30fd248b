#include "Win32Platform.h"

#include <algorithm>
#include <unordered_map>

#include "CodePage16.h"
#include "Forms.h"
#include "KeyNames.h"
#include "Timer.h"
#include "Wide.h"
#include "Win32Peers.h"

namespace {
// A key the door has no name for still reaches it, by a number of its own above every named one and
// below the pads', and as its own code.
constexpr int kUnnamedKeys = 0x01100000;

bool IsModifier(WPARAM key) {
  switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN: case VK_CAPITAL:
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
      return true;
    default: return false;
  }
}

TShiftState CurrentShift() {
  TShiftState s;
  s.shift = GetKeyState(VK_SHIFT) < 0;
  s.ctrl = GetKeyState(VK_CONTROL) < 0;
  s.alt = GetKeyState(VK_MENU) < 0;
  return s;
}

HWND FormWindow() {
  TForm* form = Application->MainForm();
  return form ? static_cast<TWin32Peer&>(form->Peer()).Window() : nullptr;
}

// Every key of the program's window goes to the door and no further; Alt+F4 stays the system's, which
// closes the window as the desktop's close does.
bool TakeKey(const MSG& msg) {
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  if (msg.wParam == VK_F4 && GetKeyState(VK_MENU) < 0) return false;
  if (IsModifier(msg.wParam)) return true;
  bool extended = msg.lParam & (1 << 24);
  int key = KeyOfVirtualKey(static_cast<unsigned>(msg.wParam), extended);
  if (!key) key = kUnnamedKeys + static_cast<int>(msg.wParam);
  WORD own = static_cast<WORD>(msg.wParam);
  TInputDoor& door = Application->Door();
  if (down)
    door.Press(key, own, CurrentShift(), (msg.lParam & (1 << 30)) != 0, Now());
  else
    door.Release(key, own, CurrentShift(), false, Now());
  return true;
}

// A press of the left button on a control is the form's to route; the scroll bars (not the client
// area) stay the system's.
bool TakePointer(const MSG& msg) {
  TForm* form = Application->MainForm();
  TWin32Peer* peer = PeerOf(msg.hwnd);
  if (!form || !peer || peer->Control() == form) return false;
  if (msg.message == WM_LBUTTONUP) {
    form->PointerUp(peer->Control());
    return true;
  }
  if (msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK) return true;
  POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  form->PointerDown(peer->Control(), peer->PlaceAt(at));
  return true;
}

bool TakeInput(const MSG& msg) {
  HWND form = FormWindow();
  if (!form || !msg.hwnd || GetAncestor(msg.hwnd, GA_ROOT) != form) return false;  // the error box keeps its keys
  switch (msg.message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: return TakeKey(msg);
    case WM_CHAR: case WM_SYSCHAR: case WM_DEADCHAR: return true;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: return TakePointer(msg);
    default: return false;
  }
}

void Fire(TTimer* timer) {
  if (TForm* form = Application->MainForm())
    form->Guard([timer] { timer->Fire(); });
  else
    timer->Fire();
}

class TWin32Backend : public TBackend {
 public:
  std::unique_ptr<TPeer> CreatePeer(TControl* control, TControlKind kind) override {
    return CreateWin32Peer(control, kind);
  }
  int PixelsPerInch() override {
    HDC screen = GetDC(nullptr);
    int ppi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return ppi > 0 ? ppi : 96;
  }
  void Run(TForm*) override {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (TakeInput(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  void Quit() override { PostQuitMessage(0); }
  void ShowError(const AnsiString& title, const AnsiString& message) override {
    HWND form = FormWindow();
    HWND owner = form && IsWindowVisible(form) ? form : nullptr;
    MessageBoxW(owner, Wide1251(message).c_str(), Wide1251(title).c_str(), MB_OK | MB_ICONERROR);
    if (owner) SetForegroundWindow(owner);
  }
  void TimerChanged(TTimer* timer) override {
    UINT_PTR& id = ids_[timer];
    if (!id) {
      id = ++lastId_;
      timers_[id] = timer;
    }
    if (std::optional<TClock> when = timer->When()) {
      TClock wait = std::clamp<TClock>(*when - Now(), USER_TIMER_MINIMUM, 1 << 30);
      SetTimer(ParkingWindow(), id, static_cast<UINT>(wait), nullptr);
    } else {
      KillTimer(ParkingWindow(), id);
    }
  }
  void TimerGone(TTimer* timer) override {
    auto found = ids_.find(timer);
    if (found == ids_.end()) return;
    KillTimer(ParkingWindow(), found->second);
    timers_.erase(found->second);
    ids_.erase(found);
  }
  // The parking window's WM_TIMER: a one-shot, so the system's repeating timer stops first.
  void Elapsed(UINT_PTR id) {
    KillTimer(ParkingWindow(), id);
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    // The system may fire a little early against the program's clock; the time asked for is kept.
    if (std::optional<TClock> when = found->second->When(); when && *when > Now()) {
      SetTimer(ParkingWindow(), id, static_cast<UINT>(std::max<TClock>(USER_TIMER_MINIMUM, *when - Now())), nullptr);
      return;
    }
    Fire(found->second);
  }

 private:
  std::unordered_map<TTimer*, UINT_PTR> ids_;
  std::unordered_map<UINT_PTR, TTimer*> timers_;
  UINT_PTR lastId_ = 0;
};

TWin32Backend* backend = nullptr;

LRESULT CALLBACK ParkingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && backend) {
    backend->Elapsed(wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The system's delay before a held key repeats: 0..3, quarter seconds after the first.
int RepeatDelay() {
  int steps = 1;
  SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &steps, 0);
  return (std::clamp(steps, 0, 3) + 1) * 250;
}
}  // namespace

TWin32Platform::TWin32Platform() {
  SetProcessDPIAware();  // the layer scales to the screen's dpi itself: no bitmap stretching
  RegisterWin32Classes();
  WNDCLASSEXW parking{};
  parking.cbSize = sizeof parking;
  parking.lpfnWndProc = ParkingProc;
  parking.hInstance = GetModuleHandleW(nullptr);
  parking.lpszClassName = L"FivekeysParking";
  RegisterClassExW(&parking);
  SetParkingWindow(CreateWindowExW(0, parking.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   parking.hInstance, nullptr));
  backend = new TWin32Backend;
  SetBackend(backend);
  Application->Door().SetRepeatDelay(RepeatDelay());
}

TWin32Platform::~TWin32Platform() {
  Application->DestroyForms();
  SetBackend(nullptr);
  delete backend;
  backend = nullptr;
  DestroyWindow(ParkingWindow());
  SetParkingWindow(nullptr);
}

std::string Utf8Argument(const wchar_t* argument) { return Utf8Of(argument); }

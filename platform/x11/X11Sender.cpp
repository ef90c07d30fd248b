#include "X11Sender.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "KeyPlan.h"

namespace {

using std::chrono::milliseconds;
using TSteady = std::chrono::steady_clock;

// A key event is followed by a round trip to the server and this gap, so that a target reading its
// input slowly is not handed more than it takes in; a spare key just given a keysym waits a little
// longer, for the target to read the changed map.
constexpr milliseconds kKeyGap{2};
constexpr milliseconds kMapGap{15};
// How long a window manager is given to make a window active; and how long after a send the spare
// key codes keep their keysyms, for a target still reading its last keys.
constexpr milliseconds kActivation{2000};
constexpr milliseconds kKeepSpares{2000};

// Xlib's own handler for a request that fails ends the process; a window that closed under us is a
// normal outcome here. Errors are counted while a trap stands; the calls run on the loop's thread only.
int trappedErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* d) : display_(d), before_(trappedErrors), old_(XSetErrorHandler(CountError)) {}
  ~TErrorTrap() { XSetErrorHandler(old_); }
  bool Failed() {
    XSync(display_, False);
    return trappedErrors != before_;
  }

 private:
  Display* display_;
  int before_;
  XErrorHandler old_;
};

class TX11Sender : public TSender {
 public:
  explicit TX11Sender(Display* d) : d_(d), root_(DefaultRootWindow(d)) {
    activeAtom_ = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
    nameAtom_ = XInternAtom(d_, "_NET_WM_NAME", False);
    pidAtom_ = XInternAtom(d_, "_NET_WM_PID", False);
    utf8Atom_ = XInternAtom(d_, "UTF8_STRING", False);
    typeAtom_ = XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False);
    desktopAtom_ = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    dockAtom_ = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XSelectInput(d_, root_, PropertyChangeMask);
    // The window active as the program starts is the one it was started from.
    TakeActive();
  }
  ~TX11Sender() override {
    RestoreSpares();
    XCloseDisplay(d_);
  }

  bool Follow() override {
    bool changed = false;
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == PropertyNotify && e.xproperty.window == root_ && e.xproperty.atom == activeAtom_) {
        changed |= TakeActive();
      } else if (e.type == PropertyNotify && e.xproperty.window == target_ &&
                 (e.xproperty.atom == nameAtom_ || e.xproperty.atom == XA_WM_NAME)) {
        title_ = Title(target_);
        changed = true;
      } else if (e.type == DestroyNotify && e.xdestroywindow.window == target_) {
        target_ = None;
        gone_ = true;
        changed = true;
      }
    }
    if (!spares_.empty() && TSteady::now() >= sparesDue_) RestoreSpares();
    return changed;
  }

  bool HasTarget() const override { return target_ != None; }
  std::string TargetTitle() const override { return target_ != None ? title_ : std::string(); }

  TSendOutcome Send(const std::string& utf8, bool pressEnter) override {
    Follow();
    if (target_ == None) return {gone_ ? TSendOutcome::TKind::TargetGone : TSendOutcome::TKind::NoTarget, 0, {}};
    if (!Exists(target_)) return Gone(0);
    Window ours = Active();
    if (!Activate(target_)) return Refused(0, "the window manager did not make the window active");
    RestoreSpares();
    TSendOutcome outcome = Type(KeysymsOf(utf8, pressEnter));
    if (ours != None && Ours(ours)) Activate(ours);
    return outcome;
  }

 private:
  // ---- the windows ----

  // The items of a window's property of 32-bit items (format 32 comes as longs), at most `most`; none
  // where the window has no such property or is gone.
  std::vector<unsigned long> Items(Window w, Atom property, Atom type, long most) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    TErrorTrap trap(d_);
    if (XGetWindowProperty(d_, w, property, 0, most, False, type, &actual, &format, &count, &after, &data) == Success &&
        data && format == 32)
      items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return items;
  }

  Window Active() {
    std::vector<unsigned long> items = Items(root_, activeAtom_, XA_WINDOW, 1);
    return items.size() == 1 ? static_cast<Window>(items[0]) : None;
  }

  bool Ours(Window w) {
    std::vector<unsigned long> items = Items(w, pidAtom_, XA_CARDINAL, 1);
    return items.size() == 1 && static_cast<pid_t>(items[0]) == getpid();
  }

  // The desktop's own background and its panels are no place to write in, though they may be active
  // when the program is started from them.
  bool DesktopPart(Window w) {
    for (unsigned long item : Items(w, typeAtom_, XA_ATOM, 16))
      if (static_cast<Atom>(item) == desktopAtom_ || static_cast<Atom>(item) == dockAtom_) return true;
    return false;
  }

  bool Exists(Window w) {
    XWindowAttributes attributes;
    TErrorTrap trap(d_);
    return XGetWindowAttributes(d_, w, &attributes) != 0 && !trap.Failed();
  }

  // A newly active window that is not this program's becomes the target.
  bool TakeActive() {
    Window w = Active();
    if (w == None || w == target_ || w == root_ || Ours(w) || DesktopPart(w)) return false;
    TErrorTrap trap(d_);
    if (target_ != None) XSelectInput(d_, target_, NoEventMask);
    XSelectInput(d_, w, PropertyChangeMask | StructureNotifyMask);
    if (trap.Failed()) return false;  // it closed as it was made active
    target_ = w;
    gone_ = false;
    title_ = Title(w);
    return true;
  }

  std::string Title(Window w) {
    TErrorTrap trap(d_);
    std::string title;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, nameAtom_, 0, 1024, False, utf8Atom_, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 8)
      title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (!title.empty()) return title;
    XTextProperty text;
    if (XGetWMName(d_, w, &text) && text.value) {
      char** list = nullptr;
      int n = 0;
      if (Xutf8TextPropertyToTextList(d_, &text, &list, &n) >= Success && list && n > 0) title = list[0];
      if (list) XFreeStringList(list);
      XFree(text.value);
    }
    return title;
  }

  // Asks the window manager, as a pager would (source indication 2), and waits until it did.
  bool Activate(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = activeAtom_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    {
      TErrorTrap trap(d_);
      XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
      if (trap.Failed()) return false;
    }
    for (auto until = TSteady::now() + kActivation; TSteady::now() < until;) {
      if (Active() == w) return true;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }

  // ---- the keys ----

  TSendOutcome Type(const std::vector<TKeysym>& keysyms) {
    std::vector<unsigned> spares;
    std::map<TKeysym, TKeyPlace> places = KeyMap(spares);
    auto lookup = [&](TKeysym k) {
      auto it = places.find(k);
      return it == places.end() ? TKeyPlace{} : it->second;
    };
    TKeyPlan plan = PlanKeys(keysyms, lookup, spares);
    KeyCode shift = XKeysymToKeycode(d_, XK_Shift_L);
    std::size_t typed = 0;
    for (const TKeyStep& step : plan.steps) {
      if (step.kind == TKeyStep::TKind::Unmap) continue;  // given back later: the target may still be reading
      if (step.kind == TKeyStep::TKind::Map) {
        MapSpare(step.keycode, step.keysym);
        continue;
      }
      // Every key goes to the target or to nothing: once the target is not the active window (it closed,
      // or something else took the desktop), the rest waits in the editor.
      if (Active() != target_) return Exists(target_) ? Refused(typed, "another window became active") : Gone(typed);
      if (step.shift && shift) XTestFakeKeyEvent(d_, shift, True, CurrentTime);
      XTestFakeKeyEvent(d_, step.keycode, True, CurrentTime);
      XTestFakeKeyEvent(d_, step.keycode, False, CurrentTime);
      if (step.shift && shift) XTestFakeKeyEvent(d_, shift, False, CurrentTime);
      XSync(d_, False);
      std::this_thread::sleep_for(kKeyGap);
      ++typed;
    }
    sparesDue_ = TSteady::now() + kKeepSpares;
    if (plan.planned < keysyms.size()) return Refused(typed, "the keyboard map has no free key code");
    return {TSendOutcome::TKind::Sent, typed, {}};
  }

  // Where each keysym of the current layout is, on its first or its Shift level; and the key codes
  // that give nothing, which a character the layout lacks may borrow.
  std::map<TKeysym, TKeyPlace> KeyMap(std::vector<unsigned>& spares) {
    int min = 0, max = 0;
    XDisplayKeycodes(d_, &min, &max);
    XkbStateRec state{};
    XkbGetState(d_, XkbUseCoreKbd, &state);
    int perCode = 0;
    KeySym* core = XGetKeyboardMapping(d_, static_cast<KeyCode>(min), max - min + 1, &perCode);
    std::map<TKeysym, TKeyPlace> places;
    for (int code = min; code <= max; ++code) {
      bool empty = true;
      for (int i = 0; core && i < perCode; ++i) empty &= core[(code - min) * perCode + i] == NoSymbol;
      if (empty) {
        spares.push_back(static_cast<unsigned>(code));
        continue;
      }
      for (int level = 1; level >= 0; --level) {  // the first level wins over Shift
        KeySym k = XkbKeycodeToKeysym(d_, static_cast<KeyCode>(code), state.group, level);
        // Keypad keys change with Num Lock, not Shift: a digit comes from the main row.
        if (k != NoSymbol && !IsKeypadKey(k)) places[k] = {static_cast<unsigned>(code), level == 1};
      }
    }
    if (core) XFree(core);
    // Caps Lock turns a letter's first level into its capital: letters go through spare key codes then.
    if (state.locked_mods & LockMask)
      for (auto it = places.begin(); it != places.end();) {
        KeySym lower, upper;
        XConvertCase(it->first, &lower, &upper);
        it = lower != upper ? places.erase(it) : std::next(it);
      }
    return places;
  }

  void MapSpare(unsigned code, TKeysym keysym) {
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(d_, static_cast<int>(code), 2, both, 1);
    XSync(d_, False);
    spares_.push_back(code);
    std::this_thread::sleep_for(kMapGap);
  }

  void RestoreSpares() {
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (unsigned code : spares_) XChangeKeyboardMapping(d_, static_cast<int>(code), 2, none, 1);
    if (!spares_.empty()) XSync(d_, False);
    spares_.clear();
  }

  TSendOutcome Gone(std::size_t typed) {
    target_ = None;
    gone_ = true;
    return {TSendOutcome::TKind::TargetGone, typed, {}};
  }
  static TSendOutcome Refused(std::size_t typed, const char* why) {
    return {TSendOutcome::TKind::Refused, typed, why};
  }

  Display* d_;
  Window root_;
  Atom activeAtom_, nameAtom_, pidAtom_, utf8Atom_, typeAtom_, desktopAtom_, dockAtom_;
  Window target_ = None;
  bool gone_ = false;  // the target closed, and no other window was made active since
  std::string title_;
  std::vector<unsigned> spares_;  // spare key codes holding a keysym now
  TSteady::time_point sparesDue_;
};

}  // namespace

std::unique_ptr<TSender> OpenX11Sender(std::string& problem) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    problem = "no X display";
    return nullptr;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    problem = "the X server has no XTest extension";
    return nullptr;
  }
  return std::make_unique<TX11Sender>(d);
}

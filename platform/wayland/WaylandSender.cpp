/*
 * Keeps a list of the compositor's windows up to date from its events, and sends text by
 * activating one window, pressing keys and going back. The listeners run on the caller's thread,
 * inside Read or a round trip, and they alone write the windows' state and choose the target.
 * Follow and Send first read what has arrived, then drop closed windows, then look at the target.
 * During a send the same listeners report a lost focus or a closed window, which the typing loop
 * checks before each key.
 */
#include "WaylandSender.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <thread>
#include <utility>

#include "Keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

using std::chrono::milliseconds;
using TSteady = std::chrono::steady_clock;

constexpr milliseconds kActivation{2000};     // how long the compositor is given to activate a window
constexpr milliseconds kKeyGap{1};            // after each key's round trip, for a slow reader
constexpr uint32_t kKeymapFormatXkbV1 = 1;    // WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
constexpr uint32_t kPressed = 1, kReleased = 0;
constexpr uint32_t kStateActivated = 2;       // zwlr_foreign_toplevel_handle_v1.state.activated

// Qt gives a window the app id of the program's file name, up to its first dot, when it is told none.
std::string OwnAppId() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // With no path the id is empty, and Ours then matches no window.
  if (n <= 0) return {};
  std::string name(path, static_cast<std::size_t>(n));
  // With no slash, rfind gives npos, and adding 1 wraps to 0, so the whole name is kept. A path
  // /usr/bin/fivekeys.bin gives "fivekeys".
  name = name.substr(name.rfind('/') + 1);
  return name.substr(0, name.find('.'));
}

class TWaylandSender;

// One window as the compositor describes it. The static listeners get a pointer to it and reach
// the sender through `owner`. A closed window stays in the list, its handle still valid, until
// Prune or the destructor destroys it.
struct TToplevel {
  TWaylandSender* owner;
  zwlr_foreign_toplevel_handle_v1* handle;
  std::string title, appId;
  bool activated = false;  // as of the last done
  bool activating = false; // as the state event being gathered says
  bool closed = false;
};

class TWaylandSender : public TSender {
 public:
  TWaylandSender(wl_display* d, std::string& problem) : d_(d), ownAppId_(OwnAppId()) {
    registry_ = wl_display_get_registry(d_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // This round trip brings the globals, and Global binds them while it runs; the check below
    // needs it finished.
    wl_display_roundtrip(d_);
    if (!seat_ || !toplevels_ || !keyboards_) {
      problem = "the compositor offers no way to type into another window";
      return;
    }
    wl_display_roundtrip(d_);  // the windows there are now, and which is active: the one we started from
    ok_ = true;
  }
  // Also runs after a constructor that gave up early, so what may not have been bound is tested
  // first. The proxies go before the connection they belong to.
  ~TWaylandSender() override {
    for (TToplevel& t : windows_) zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    if (toplevels_) zwlr_foreign_toplevel_manager_v1_destroy(toplevels_);
    if (keyboards_) zwp_virtual_keyboard_manager_v1_destroy(keyboards_);
    if (seat_) wl_seat_destroy(seat_);
    wl_registry_destroy(registry_);
    wl_display_disconnect(d_);
  }
  bool Ok() const { return ok_; }

  bool Follow() override {
    Read(0);
    Prune();
    // Reading the flag clears it, so each change is reported to one call only.
    return std::exchange(changed_, false);
  }
  bool HasTarget() const override { return target_ != nullptr; }
  std::string TargetTitle() const override { return target_ ? target_->title : std::string(); }

  TSendOutcome Send(const std::string& utf8, bool pressEnter) override {
    Read(0);
    Prune();
    if (!target_) return {gone_ ? TSendOutcome::TKind::TargetGone : TSendOutcome::TKind::NoTarget, 0, {}};
    // Our window is noted before the activation below, which takes the activated flag away from
    // it.
    TToplevel* ours = nullptr;
    for (TToplevel& t : windows_)
      if (t.activated && Ours(t)) ours = &t;
    // A local copy, because the listeners may clear target_ or move it to another window while the
    // send reads events. The entry itself stays valid, as nothing prunes before the next Follow or
    // Send.
    TToplevel* target = target_;
    if (!Activate(*target)) return Stopped(*target, 0, "the compositor did not make the window active");
    TSendOutcome outcome = Type(*target, KeysymsOf(utf8, pressEnter));
    // The way back does not alter the outcome, and Done does not take our own window as a target,
    // so the next send goes to the same place.
    if (ours && !ours->closed) Activate(*ours);
    return outcome;
  }

 private:
  // ---- the connection ----

  // Reads what the compositor sent, waiting at most `ms` for it, and runs the listeners.
  void Read(int ms) {
    while (wl_display_prepare_read(d_) != 0) wl_display_dispatch_pending(d_);
    // Requests still in the buffer must leave before the wait, or the answer waited for would not
    // come.
    wl_display_flush(d_);
    pollfd p{wl_display_get_fd(d_), POLLIN, 0};
    // A prepared read has to end in either a read or a cancel. The read only queues the events;
    // the dispatch after it runs the listeners.
    if (poll(&p, 1, ms) > 0)
      wl_display_read_events(d_);
    else
      wl_display_cancel_read(d_);
    wl_display_dispatch_pending(d_);
  }

  // Forgets the windows that closed; never while a send holds one of them.
  void Prune() {
    // The handle is destroyed together with its entry, so no later event can reach a listener with
    // a pointer to freed memory.
    windows_.remove_if([](const TToplevel& t) {
      if (t.closed) zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
      return t.closed;
    });
  }

  bool Ours(const TToplevel& t) const { return !ownAppId_.empty() && t.appId == ownAppId_; }

  // Activation is only a request: success is the window's own state event saying so, looked for in
  // waits of at most 20 ms until the time is up. A window that closes meanwhile ends the wait at
  // once.
  bool Activate(TToplevel& t) {
    zwlr_foreign_toplevel_handle_v1_activate(t.handle, seat_);
    for (auto until = TSteady::now() + kActivation; TSteady::now() < until;) {
      Read(20);
      if (t.closed) return false;
      if (t.activated) return true;
    }
    return false;
  }

  TSendOutcome Type(TToplevel& target, const std::vector<TKeysym>& keysyms) {
    TKeymap map = MakeKeymap(keysyms);
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards_, seat_);
    if (!GiveKeymap(keyboard, map.text)) {
      zwp_virtual_keyboard_v1_destroy(keyboard);
      return {TSendOutcome::TKind::Refused, 0, "no keyboard map could be handed over"};
    }
    // No modifier is held or locked, so each key gives its first level, the only one the map
    // fills.
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    wl_display_roundtrip(d_);
    std::size_t typed = 0;
    TSendOutcome outcome{TSendOutcome::TKind::Sent, 0, {}};
    const auto start = TSteady::now();
    for (TKeysym k : keysyms) {
      // Takes in a change of focus that came during the pause after the last key.
      Read(0);
      // Every key goes to the target or to nothing.
      if (target.closed || !target.activated) {
        // `typed` counts the keys already sent: if the focus is lost before the fourth, the
        // outcome carries 3.
        outcome = Stopped(target, typed, "another window became active");
        break;
      }
      auto time = static_cast<uint32_t>(std::chrono::duration_cast<milliseconds>(TSteady::now() - start).count());
      // Each keysym has an entry, since the map was made from this same list. Press and release
      // share one time, in milliseconds since typing began.
      zwp_virtual_keyboard_v1_key(keyboard, time, map.keycode[k], kPressed);
      zwp_virtual_keyboard_v1_key(keyboard, time, map.keycode[k], kReleased);
      // The compositor has handled this key before the next is considered, so the check at the top
      // of the loop works on fresh state.
      wl_display_roundtrip(d_);
      std::this_thread::sleep_for(kKeyGap);
      ++typed;
    }
    outcome.typed = typed;
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_flush(d_);
    return outcome;
  }

  bool GiveKeymap(zwp_virtual_keyboard_v1* keyboard, const std::string& text) {
    int fd = memfd_create("fivekeys-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = text.size() + 1;  // the compositor reads it as a C string
    bool written = write(fd, text.c_str(), size) == static_cast<ssize_t>(size);
    // The library duplicates the descriptor when it queues the request, so ours can be closed
    // below. After a short write nothing is handed over and the caller gives up before any key.
    if (written) zwp_virtual_keyboard_v1_keymap(keyboard, kKeymapFormatXkbV1, fd, static_cast<uint32_t>(size));
    wl_display_flush(d_);
    close(fd);
    return written;
  }

  // A closed window outranks the reason given, which is then dropped.
  TSendOutcome Stopped(TToplevel& target, std::size_t typed, const char* why) {
    if (target.closed) return {TSendOutcome::TKind::TargetGone, typed, {}};
    return {TSendOutcome::TKind::Refused, typed, why};
  }

  // ---- the listeners ----

  static void Global(void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
    auto* s = static_cast<TWaylandSender*>(data);
    // The first seat announced is kept; later ones are passed over.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s->seat_) {
      s->seat_ = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
      // The version bound may exceed neither the compositor's nor 3, the one whose events the
      // listener table covers.
      s->toplevels_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
          wl_registry_bind(r, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
      zwlr_foreign_toplevel_manager_v1_add_listener(s->toplevels_, &kManager, s);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
      s->keyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
          wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
  }
  static void GlobalGone(void*, wl_registry*, uint32_t) {}
  static constexpr wl_registry_listener kRegistry = {Global, GlobalGone};

  static void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* h) {
    auto* s = static_cast<TWaylandSender*>(data);
    s->windows_.push_back(TToplevel{s, h, {}, {}});
    // Attached while the window is being announced, before its title and state events are
    // dispatched.
    zwlr_foreign_toplevel_handle_v1_add_listener(h, &kToplevel, &s->windows_.back());
  }
  static void Finished(void*, zwlr_foreign_toplevel_manager_v1*) {}
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager = {NewToplevel, Finished};

  static void Title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    auto* t = static_cast<TToplevel*>(data);
    t->title = title;
    if (t->owner->target_ == t) t->owner->changed_ = true;
  }
  static void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id) {
    static_cast<TToplevel*>(data)->appId = id;
  }
  static void Output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* t = static_cast<TToplevel*>(data);
    // Each state event lists the whole state, so a list without the activated value means the
    // window is not active.
    t->activating = false;
    const auto* s = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) t->activating |= s[i] == kStateActivated;
  }
  // A window just made active that is not ours becomes the target.
  static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* t = static_cast<TToplevel*>(data);
    TWaylandSender* s = t->owner;
    // Only the step from inactive to active counts, so a repeated state does not choose the target
    // again. While our own window is active the earlier target stays.
    bool becameActive = t->activating && !t->activated;
    t->activated = t->activating;
    if (becameActive && !s->Ours(*t) && s->target_ != t) {
      s->target_ = t;
      s->gone_ = false;
      s->changed_ = true;
    }
  }
  static void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* t = static_cast<TToplevel*>(data);
    // Only marked here: Activate or Type may be holding this entry and reads the flag after its
    // events.
    t->closed = true;
    t->activated = false;
    if (t->owner->target_ == t) {
      t->owner->target_ = nullptr;
      t->owner->gone_ = true;
      t->owner->changed_ = true;
    }
  }
  static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
  // Output stands twice, for a window entering an output and for leaving one; neither matters
  // here.
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevel = {Title, AppId, Output, Output, State,
                                                                          Done, Closed, Parent};

  wl_display* d_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
  std::string ownAppId_;
  std::list<TToplevel> windows_;  // a list: the listeners hold pointers to its entries
  // Null or an entry of windows_ that is still open: Closed clears it before Prune can remove the
  // entry.
  TToplevel* target_ = nullptr;
  bool gone_ = false;     // the target closed, and no other window was made active since
  bool changed_ = false;  // the target or its title changed since the last Follow
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<TSender> OpenWaylandSender(std::string& problem) {
  wl_display* d = wl_display_connect(nullptr);
  if (!d) {
    problem = "no Wayland compositor";
    return nullptr;
  }
  // The sender owns the connection from here on, so giving up on the next line also disconnects
  // it; the constructor has set `problem` by then.
  auto sender = std::make_unique<TWaylandSender>(d, problem);
  if (!sender->Ok()) return nullptr;
  return sender;
}

#include "GamePads.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "InputDoor.h"

namespace {
// SDL is opened when the pads start, not linked: the dynamic loader would otherwise map and relocate
// it and the thirty libraries it links (sound, codecs, video) before main, for every start-up, for a
// part that starts only once the window is up.
struct SdlLibrary {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
  decltype(&SDL_IsGameController) IsGameController = nullptr;
  decltype(&SDL_JoystickOpen) JoystickOpen = nullptr;
  decltype(&SDL_JoystickClose) JoystickClose = nullptr;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// The library, opened once and never closed (its threads may outlive any one use); null, with the
// reason said once on the standard error, where it cannot be opened.
const SdlLibrary* Sdl() {
  static const SdlLibrary* const opened = []() -> const SdlLibrary* {
    static SdlLibrary sdl;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    bool found = library && Find(library, "SDL_SetHint", sdl.SetHint) &&
                 Find(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                 Find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                 Find(library, "SDL_PollEvent", sdl.PollEvent) &&
                 Find(library, "SDL_GameControllerOpen", sdl.GameControllerOpen) &&
                 Find(library, "SDL_GameControllerClose", sdl.GameControllerClose) &&
                 Find(library, "SDL_GameControllerGetJoystick", sdl.GameControllerGetJoystick) &&
                 Find(library, "SDL_IsGameController", sdl.IsGameController) &&
                 Find(library, "SDL_JoystickOpen", sdl.JoystickOpen) &&
                 Find(library, "SDL_JoystickClose", sdl.JoystickClose) &&
                 Find(library, "SDL_JoystickInstanceID", sdl.JoystickInstanceID);
    if (found) return &sdl;
    const char* why = dlerror();
    std::fprintf(stderr, "fivekeys: game pads are off: %s\n", why ? why : "libSDL2-2.0.so.0 is incomplete");
    return nullptr;
  }();
  return opened;
}

int PadKeyOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadSouth;
    case SDL_CONTROLLER_BUTTON_B: return kPadEast;
    case SDL_CONTROLLER_BUTTON_X: return kPadWest;
    case SDL_CONTROLLER_BUTTON_Y: return kPadNorth;
    case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE: return kPadGuide;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return kPadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return kPadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return kPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadRight;
    default: return 0;
  }
}

// A joystick SDL has no mapping for (most switch interfaces): its buttons in the order a game pad's
// face buttons come, its first hat as the D-pad, its first two axes as the stick.
constexpr int kPlainButtons[] = {kPadSouth, kPadEast, kPadWest, kPadNorth, kPadBack, kPadStart};

bool IsDirection(int key) { return key >= kPadUp && key <= kPadRight; }
}  // namespace

// What the pads hold and what the door was told, and the steps of one poll over them.
struct TGamePads::State {
  explicit State(Sink sink) : sink(std::move(sink)) {}

  Sink sink;
  const SdlLibrary* sdl = nullptr;  // while started
  bool started = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  std::map<SDL_JoystickID, SDL_Joystick*> joysticks;  // the unmapped ones
  // What each source of a device holds down: a button or hat direction is its own source (its pad key),
  // a stick's half-axis a negative one. A pad key is pressed when its first holder comes and released
  // when its last goes, since the D-pad and the stick both hold the directions.
  std::map<std::pair<SDL_JoystickID, int>, int> holders;  // (device, source) → pad key held, 0 for none
  std::unordered_map<int, int> held;                      // pad key → how many hold it
  std::unordered_map<int, TClock> nextRepeat;             // held directions → when they repeat
  std::unordered_set<int> told;                           // pad keys whose press the door heard
  // The poll under way: its time, and whether the window takes what the pads do.
  TClock now = 0;
  bool active = false;

  void Read(const SDL_Event& e);
  // Devices come and go.
  void Open(const SDL_Event& e);
  void Close(SDL_JoystickID id);
  // What a device's buttons, hat and sticks hold.
  void Button(SDL_JoystickID device, int key, bool down);
  void Hat(SDL_JoystickID device, int value);
  void Stick(SDL_JoystickID device, int axis, int value);
  // What the door hears: presses and releases as holders come and go, repeats of held directions.
  void Hold(SDL_JoystickID device, int source, int key);
  void Repeat();
  void LetGo();
};

// One event of SDL's, to the step that reads it.
void TGamePads::State::Read(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED: Open(e); break;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
    case SDL_JOYDEVICEREMOVED: Close(e.jdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Button(e.cbutton.which, PadKeyOfButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        Stick(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1, e.caxis.value);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (joysticks.count(e.jbutton.which) && e.jbutton.button < std::size(kPlainButtons))
        Button(e.jbutton.which, kPlainButtons[e.jbutton.button], e.type == SDL_JOYBUTTONDOWN);
      break;
    case SDL_JOYHATMOTION:
      if (joysticks.count(e.jhat.which) && e.jhat.hat == 0) Hat(e.jhat.which, e.jhat.value);
      break;
    case SDL_JOYAXISMOTION:
      if (joysticks.count(e.jaxis.which) && e.jaxis.axis < 2) Stick(e.jaxis.which, e.jaxis.axis, e.jaxis.value);
      break;
    default: break;
  }
}

// A game controller SDL knows is opened as one; any other joystick as a plain joystick. SDL announces a
// known controller twice, as a controller and as a joystick: the joystick's announcement is passed over.
void TGamePads::State::Open(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* c = sdl->GameControllerOpen(e.cdevice.which))
      controllers[sdl->JoystickInstanceID(sdl->GameControllerGetJoystick(c))] = c;
  } else if (!sdl->IsGameController(e.jdevice.which)) {
    if (SDL_Joystick* j = sdl->JoystickOpen(e.jdevice.which)) joysticks[sdl->JoystickInstanceID(j)] = j;
  }
}

// Nothing a device held stays down once it is gone.
void TGamePads::State::Close(SDL_JoystickID id) {
  std::vector<int> sources;
  for (const auto& [where, key] : holders)
    if (where.first == id) sources.push_back(where.second);
  for (int source : sources) Hold(id, source, 0);
  std::erase_if(holders, [&](const auto& h) { return h.first.first == id; });
  if (auto c = controllers.find(id); c != controllers.end()) {
    sdl->GameControllerClose(c->second);
    controllers.erase(c);
  }
  if (auto j = joysticks.find(id); j != joysticks.end()) {
    sdl->JoystickClose(j->second);
    joysticks.erase(j);
  }
}

void TGamePads::State::Button(SDL_JoystickID device, int key, bool down) {
  if (key) Hold(device, key, down ? key : 0);
}

void TGamePads::State::Hat(SDL_JoystickID device, int value) {
  Button(device, kPadUp, value & SDL_HAT_UP);
  Button(device, kPadDown, value & SDL_HAT_DOWN);
  Button(device, kPadLeft, value & SDL_HAT_LEFT);
  Button(device, kPadRight, value & SDL_HAT_RIGHT);
}

// Every stick, a controller's or a plain joystick's, through the one dead zone: pressed past kPressAt,
// let go only inside kDeadZone, so that a stick resting near the edge does not chatter.
void TGamePads::State::Stick(SDL_JoystickID device, int axis, int value) {
  const int source = -1 - axis;
  const int minus = axis == 0 ? kPadLeft : kPadUp;
  const int plus = axis == 0 ? kPadRight : kPadDown;
  const int current = holders[{device, source}];
  int want = 0;
  if (value <= -kPressAt || (current == minus && value < -kDeadZone)) want = minus;
  if (value >= kPressAt || (current == plus && value > kDeadZone)) want = plus;
  Hold(device, source, want);
}

// Sets what one source holds; tells the door when a pad key goes down or up. While the window is away
// what is held is still counted, in step with the devices, but the door is told nothing.
void TGamePads::State::Hold(SDL_JoystickID device, int source, int key) {
  int& was = holders[{device, source}];
  if (was == key) return;
  if (was && --held[was] == 0) {
    held.erase(was);
    nextRepeat.erase(was);
    if (told.erase(was) && active) sink(was, false, false);
  }
  was = key;
  if (key && ++held[key] == 1 && active) {
    if (IsDirection(key)) nextRepeat[key] = now + kRepeatDelay;
    told.insert(key);
    sink(key, true, false);
  }
}

void TGamePads::State::Repeat() {
  for (auto& [key, when] : nextRepeat)
    if (when <= now) {
      sink(key, true, true);
      when = std::max(when + kRepeatEvery, now + 1);  // a late poll repeats once, not in a burst
    }
}

void TGamePads::State::LetGo() {
  told.clear();        // the door forgets what it held when the window goes; so do we
  nextRepeat.clear();  // what is held while the window is away repeats no more when it comes back
}

TGamePads::TGamePads(Sink sink) : state_(std::make_unique<State>(std::move(sink))) {}

TGamePads::~TGamePads() {
  if (!state_->started) return;
  const SdlLibrary& sdl = *state_->sdl;
  for (auto& [id, c] : state_->controllers) sdl.GameControllerClose(c);
  for (auto& [id, j] : state_->joysticks) sdl.JoystickClose(j);
  sdl.QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool TGamePads::Start() {
  const SdlLibrary* sdl = Sdl();
  if (!sdl) return false;
  // The program's own signals (closing, saving) stay the program's; SDL has no window to be focused.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  state_->started = sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (state_->started) state_->sdl = sdl;
  return state_->started;
}

bool TGamePads::HasDevices() const { return !state_->controllers.empty() || !state_->joysticks.empty(); }

void TGamePads::Poll(TClock now, bool active) {
  State& s = *state_;
  if (!s.started) return;
  s.now = now;
  s.active = active;
  SDL_Event e;
  while (s.sdl->PollEvent(&e)) s.Read(e);
  if (active)
    s.Repeat();
  else
    s.LetGo();
}

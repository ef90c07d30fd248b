// Game pads through SDL's own virtual joystick: what SDL reads from a device reaches the door as pad
// keys, a direction held repeats, a stick needs a real push, and a device pulled out lets go of all.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GamePads.h"
#include "InputDoor.h"

namespace {

// One call of the pad callback. The defaulted comparison covers all three fields, so a whole
// vector checks order and flags at once.
struct Heard {
  int key;
  bool down, repeat;
  bool operator==(const Heard&) const = default;
};

class GamePadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start comes before the attach because SDL takes virtual devices only while its joystick
    // subsystem is running.
    ASSERT_TRUE(pads.Start()) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The counts span SDL's whole controller enums, so Button and Axis can pass SDL_CONTROLLER
    // numbers as raw joystick indices.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    Poll(0);  // the device arrives
    heard.clear();
  }
  void TearDown() override {
    // The test that pulls the device out nulls the handle, so it is not closed twice.
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
  }
  void Poll(TClock now, bool active = true) { pads.Poll(now, active); }
  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down); }
  void Axis(int axis, int value) { SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value)); }
  // Hands over what was heard and empties the record, so each check sees only what came since the
  // last one.
  std::vector<Heard> Take() { return std::exchange(heard, {}); }

  // Declared before pads, so it is built first and destroyed last: the callback always has a live
  // vector to push into.
  std::vector<Heard> heard;
  TGamePads pads{[this](int key, bool down, bool repeat) { heard.push_back({key, down, repeat}); }};
  int device = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(GamePadTest, ButtonsAndTheDPadArePadKeys) {
  EXPECT_TRUE(pads.HasDevices());
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Poll(10);
  // Two changes fall within one poll; the expected list wants A's release ahead of the new press.
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Poll(20);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Poll(30);
  EXPECT_EQ(Take(), (std::vector<Heard>{{kPadSouth, true, false},
                                        {kPadSouth, false, false},
                                        {kPadLeft, true, false},
                                        {kPadLeft, false, false}}));
}

TEST_F(GamePadTest, AHeldDirectionRepeatsAsAHeldArrowDoes) {
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Poll(1000);
  Poll(1000 + TGamePads::kRepeatDelay - 1);
  EXPECT_EQ(Take().size(), 1u) << "no repeat before the delay";
  Poll(1000 + TGamePads::kRepeatDelay);
  Poll(1000 + TGamePads::kRepeatDelay + TGamePads::kRepeatEvery);
  // This poll is nine periods late, yet adds one event: with the two polls before it, three
  // repeats in all.
  Poll(1000 + TGamePads::kRepeatDelay + 10 * TGamePads::kRepeatEvery);  // a late poll: one repeat, not a burst
  EXPECT_EQ(Take(), (std::vector<Heard>(3, {kPadDown, true, true})));
  // Down is still held and goes on repeating, so the check below counts only repeats of the A
  // button instead of comparing the whole list.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Poll(3000);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Poll(4000);
  std::vector<Heard> got = Take();
  EXPECT_EQ(std::count(got.begin(), got.end(), Heard{kPadSouth, true, true}), 0) << "buttons do not repeat";
}

TEST_F(GamePadTest, TheStickNeedsARealPushAndADriftSendsNothing) {
  // The steps run in order, each starting from the state the last one left. A push counts beyond
  // kPressAt and ends inside kDeadZone; between the two the earlier state stands, so a trembling
  // stick does not chatter.
  struct Step {
    int value;
    std::vector<Heard> want;
    const char* why;
  } const steps[] = {
      {TGamePads::kDeadZone + 100, {}, "a drift"},
      {TGamePads::kPressAt - 1, {}, "not far enough"},
      {TGamePads::kPressAt + 1, {{kPadRight, true, false}}, "pushed"},
      {TGamePads::kDeadZone + 1, {}, "eased back, still outside the dead zone: held"},
      {TGamePads::kDeadZone - 1, {{kPadRight, false, false}}, "back inside: let go"},
      {-32768, {{kPadLeft, true, false}}, "the other way"},
      {32767, {{kPadLeft, false, false}, {kPadRight, true, false}}, "flicked across"},
      {0, {{kPadRight, false, false}}, "at rest"},
  };
  TClock now = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, s.value);
    Poll(now += 10);
    EXPECT_EQ(Take(), s.want);
  }
}

TEST_F(GamePadTest, OnlyTheActiveWindowTakesInputAndAPulledPadLetsGo) {
  Button(SDL_CONTROLLER_BUTTON_A, true);
  // The press is seen while the window is inactive and goes unreported, so its release must not
  // arrive alone after the window is active again.
  Poll(10, false);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Poll(20, true);
  EXPECT_EQ(Take(), std::vector<Heard>{}) << "pressed while away: neither press nor release";
  Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Poll(30);
  EXPECT_EQ(Take(), (std::vector<Heard>{{kPadUp, true, false}}));
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(device);
  Poll(40);
  EXPECT_EQ(Take(), (std::vector<Heard>{{kPadUp, false, false}})) << "pulled out while held";
  // Long after the pull-out, a direction still thought held would show up here as a repeat.
  Poll(2000);
  EXPECT_EQ(Take(), std::vector<Heard>{}) << "and it repeats no more";
  EXPECT_FALSE(pads.HasDevices()) << "the loop may sleep again";
}

}  // namespace

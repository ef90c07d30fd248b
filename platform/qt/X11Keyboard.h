// What the program asks of the X server's keyboard: a held key sent as presses only, and the delay
// before a held key repeats.
#pragma once

// Asks the X server to send a held key as presses only, with one real release at the end. Without it
// a held key arrives as release-press pairs, and Qt cannot always tell such a release from a real one.
// False when the window system is not X11 or the server cannot do it.
bool UseDetectableAutoRepeat();

// The server's delay, in ms, from a key going down to its first auto-repeat; 0 when the window system is
// not X11 or the server does not say.
int AutoRepeatDelay();

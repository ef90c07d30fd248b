// Asks the X server to send a held key as presses only, with one real release at the end. Without it
// a held key arrives as release-press pairs, and Qt cannot always tell such a release from a real one.
#pragma once

// False when the window system is not X11 or the server cannot do it.
bool UseDetectableAutoRepeat();

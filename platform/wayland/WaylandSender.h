// The target on a Wayland compositor that lets a program see the others' windows and type as a
// keyboard (zwlr_foreign_toplevel_manager_v1 and zwp_virtual_keyboard_manager_v1: sway, labwc, Wayfire
// and the other wlroots ones): the one place that speaks those protocols. A connection of its own
// follows which window is active; the last one made active that is not this program's (told apart by
// its app id, which Qt takes from the program's file name) is the target. A send activates it, types
// the text on a virtual keyboard whose map holds just the keysyms the text needs (Keymap.h), one round
// trip a key, and activates this program's window again.
#pragma once

#include <memory>
#include <string>

#include "Sender.h"

// The sender on the compositor WAYLAND_DISPLAY names; null with `problem` (English) when there is none
// or it lacks either protocol (GNOME, KDE): the clipboard is left then.
std::unique_ptr<TSender> OpenWaylandSender(std::string& problem);

// The target on an X desktop, through Xlib and the XTest extension: the one place that includes them
// for sending. A connection of its own to the X server follows _NET_ACTIVE_WINDOW on the root window,
// so that the last window made active that is not this program's (told apart by _NET_WM_PID) nor the
// desktop's background or a panel is the target, and follows that window's title and its end. A send makes the target active as a pager
// would (a _NET_ACTIVE_WINDOW request), types through XTest (KeyPlan.h: a character the keyboard map
// lacks goes through a spare key code, whatever layout the desktop has), and makes this program's
// window active again. The spare key codes are given back a little after the send, once the target
// has read its keys, or at the next send, or when the sender goes.
#pragma once

#include <memory>
#include <string>

#include "Sender.h"

// The sender on the display DISPLAY names; null with `problem` (English) when there is none, or the
// server lacks XTest.
std::unique_ptr<TSender> OpenX11Sender(std::string& problem);

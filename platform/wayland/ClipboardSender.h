// The sender where the desktop lets no program type into another (GNOME and KDE on Wayland): the text
// is put on the clipboard, for the user to paste where they write, and the window says so once. There
// is no target to show; the clipboard itself is the backend's (a function given by the caller).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Sender.h"

std::unique_ptr<TSender> OpenClipboardSender(std::function<void(const std::string&)> putOnClipboard);

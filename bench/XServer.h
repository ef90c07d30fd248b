// The screen benchmark's own X server: a private Xvfb on a display number it picks itself, so that
// nothing else on the machine sees its windows or sends it keys. One at a time per process.
#pragma once

#include <filesystem>

// Starts Xvfb, writing its complaints to `log`, and points DISPLAY at it once it takes connections.
bool StartXvfb(const std::filesystem::path& log);
// Ends the server started last, if any; safe to call again.
void StopXvfb();

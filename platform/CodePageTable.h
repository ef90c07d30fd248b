// The code page 1251 table as the system's own converter gives it: the C library's iconv on Linux,
// MultiByteToWideChar on Windows, so that no table of ours can differ from the system's.
#pragma once

#include <array>

// Every byte's character; U+FFFD where the code page leaves a byte unassigned.
std::array<char32_t, 256> BuildCp1251Codes();

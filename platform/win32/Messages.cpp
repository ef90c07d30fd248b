#include "Messages.h"

// The Windows form: no catalogue is installed there yet, so every message is the English one.
void OpenMessages(const std::string&) {}

std::string Tr(const char* english) { return english; }

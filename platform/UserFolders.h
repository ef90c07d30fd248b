// Where the program keeps its own files among the user's (the XDG base folders: settings, caches,
// data), and making such a folder when it is missing.
#pragma once

#include <string>

// The program's own folder of a kind among the user's: $VARIABLE/fivekeys where the variable names an
// absolute path, else $HOME/underHome/fivekeys; empty when neither is set. It is not made here.
std::string UserFolder(const char* variable, const char* underHome);

// Makes a folder and the folders on the way to it that are missing, each readable by its owner only.
// False, with the folder that could not be made and why, otherwise.
bool MakeFolders(const std::string& folder, std::string& error);

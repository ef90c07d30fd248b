// Where the program's three data files are read from. The program reads set.inf, dictionary.txt and
// text.txt from its working folder; an installed program typed in a terminal in some other folder would
// find none of them and start with no keyboard, which a five-key user cannot even close. So a folder that
// holds none of the three gives way to the installed data folder, and one that holds any of them is used
// as it is, whatever it lacks.
#pragma once

#include <string>

// Makes `installedFolder` the working folder when the working folder holds none of the three files and
// `installedFolder` is a folder. A name that cannot be checked counts as there. Returns whether it moved.
// Call it before the first data file is read.
bool ChooseDataFolder(const std::string& installedFolder);

// The installed data folder's set.inf, for a keyboard when the working folder's gives none; empty until
// ChooseDataFolder has been given a folder that exists. Always an absolute name.
std::string InstalledLayoutFile();

// A message made to fit an error box that stays within the screen: however many lines a message has and
// however long they are, the box shows its first lines and then says how many were left out
// ("…и ещё 9 978 строк."). Every box of the application goes through it (TApplication::ShowException).
// A message that fits is left exactly as it is.
#pragma once

#include "System.h"

// The box's text is wrapped at about kMessageRowChars characters; kMessageRows such rows stay well
// within a small screen at any font the desktop picks.
constexpr int kMessageRowChars = 70;
constexpr int kMessageRows = 24;
// One line of a message never takes more than this many rows: a longer one is cut and ends in "…".
constexpr int kMessageLineRows = 4;

AnsiString FitMessage(const AnsiString& message);

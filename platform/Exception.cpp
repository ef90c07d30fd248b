/*
 * Puts the rejected index into the list error's message text.
 */
#include "Exception.h"

EListError::EListError(int index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

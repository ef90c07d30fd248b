/*
 * Reads one item of an in-memory list, throwing when out of range.
 */
#include "Strings.h"

#include "Exception.h"

AnsiString TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<std::size_t>(index)];
}

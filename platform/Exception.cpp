#include "Exception.h"

#include "Strings.h"

EListError::EListError(int index) : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

AnsiString TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) throw EListError(index);
  return items_[static_cast<std::size_t>(index)];
}

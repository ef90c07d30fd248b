// Event types of the component library. An event is bound to a member function of one object, like
// a method pointer with its object; an empty event is not raised.
#pragma once

#include <functional>

#include "System.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// Binds `method` of `object`: Bind(this, &TForm1::FormActivate).
template <class T>
TNotifyEvent Bind(T* object, void (T::*method)(TObject*)) {
  return [object, method](TObject* sender) { (object->*method)(sender); };
}

template <class T>
TKeyEvent Bind(T* object, void (T::*method)(TObject*, WORD&, TShiftState)) {
  return [object, method](TObject* sender, WORD& key, TShiftState shift) { (object->*method)(sender, key, shift); };
}

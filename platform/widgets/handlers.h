// The widget kit's event handlers: a handler is a bound callable, Sender
// the control that raised the event. A backend never sees them; it hands
// the form values only (platform/events.h).
#pragma once

#include <functional>

#include "platform/events.h"

namespace ondavel {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Binds a method of obj as a handler: Bind(this, &TForm1::FormResize).
template <class C, class R, class... Args>
std::function<R(Args...)> Bind(C* obj, R (C::*method)(Args...)) {
  return [obj, method](Args... args) { return (obj->*method)(args...); };
}

}  // namespace ondavel

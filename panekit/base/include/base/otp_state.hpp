#pragma once
// The state of a one-time-code input. Only its focus handle is needed so far:
// a window root can remember it as the focused input. Nothing in the program
// makes one-time-code inputs yet.

#include "platform/focus.hpp"

namespace base {

struct OtpState {
    platform::FocusHandle focus_handle;
};

}  // namespace base

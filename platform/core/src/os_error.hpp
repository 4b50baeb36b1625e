#pragma once
// System errors as messages in the form "No such file or directory (os error 2)".

#include "platform/result.hpp"

namespace platform::detail {

Error os_error(int errnum);
// The error of the last failed system call (errno).
Error last_os_error();

}  // namespace platform::detail

#pragma once
// Whole reads and writes on a descriptor, retried on EINTR and short counts.

#include <string>
#include <string_view>

namespace platform::fs::detail {

// 0 on success, else errno.
int read_all(int fd, std::string& out);
int write_all(int fd, std::string_view bytes);

}  // namespace platform::fs::detail

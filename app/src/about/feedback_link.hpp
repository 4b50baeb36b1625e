#pragma once
// The link the feedback window's Send opens in the mail program:
// "mailto:" + address + "?subject=…&body=…", both values percent-encoded
// byte by byte (only ASCII letters, digits, "-", ".", "_" and "~" kept).
// An empty address leaves the recipient to the mail program. Pure.
#include <string>
#include <string_view>

namespace quorvel {

std::string feedback_mailto(std::string_view address, std::string_view subject, std::string_view body);

}  // namespace quorvel

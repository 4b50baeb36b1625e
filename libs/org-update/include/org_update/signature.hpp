#pragma once
// Ed25519 signatures of update archives, checked with OpenSSL. The release
// key is the raw 32-byte public key and the signature the raw 64 bytes, both
// written in standard base64 (padding required, no line breaks). Pure
// functions, safe on any thread.
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace update {

// Standard base64 with padding; none for anything else.
std::optional<std::string> decode_base64(std::string_view text);

// Success only when `signature` is a valid Ed25519 signature of `data` by `public_key`.
platform::Result<void> verify_signature(std::string_view data, std::string_view signature_base64,
                                        std::string_view public_key_base64);

}  // namespace update

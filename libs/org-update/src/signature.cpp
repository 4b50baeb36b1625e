// The one file that speaks to OpenSSL.
#include "org_update/signature.hpp"

#include <openssl/evp.h>

#include <memory>

namespace update {

namespace {

// Gives the six-bit value of a character, or -1 for one outside the alphabet. "=" also gives -1,
// which is how misplaced padding gets refused.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// Packs each group of four characters into 24 bits and takes up to three bytes from them. "TQ=="
// has the values 19 and 16 and two zeros for padding, which makes 5046272; its top byte is 77,
// "M", and the other two are dropped.
std::optional<std::string> decode_base64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        unsigned value = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // Padding counts only at the end of the last group: with one "=" that is position 3,
            // with two it is positions 2 and 3.
            const bool pad = last && j >= 4 - padding;
            const int v = pad ? 0 : base64_value(text[i + j]);
            if (v < 0) return std::nullopt;
            value = value << 6 | static_cast<unsigned>(v);
        }
        out.push_back(static_cast<char>(value >> 16));
        if (!last || padding < 2) out.push_back(static_cast<char>(value >> 8 & 0xff));
        if (!last || padding < 1) out.push_back(static_cast<char>(value & 0xff));
    }
    return out;
}

platform::Result<void> verify_signature(std::string_view data, std::string_view signature_base64,
                                        std::string_view public_key_base64) {
    const auto key = decode_base64(public_key_base64);
    // The length is checked after decoding: 32 bytes take 44 characters with one "=", and the
    // signature's 64 bytes take 88 with two.
    if (!key || key->size() != 32) return platform::Error("The release key is not a base64 Ed25519 public key");
    const auto signature = decode_base64(signature_base64);
    if (!signature || signature->size() != 64) return platform::Error("The update's signature is not base64 Ed25519");
    std::unique_ptr<EVP_PKEY, KeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->data()), key->size()));
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; naming a digest here
    // would make the call fail.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return platform::Error("The signature check could not start");
    // Ed25519 in OpenSSL takes the whole message in one call, so `data` cannot be fed in pieces.
    const int verified =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Only 1 means valid; a mismatch and an internal error return other values, so a test for
    // non-zero would be wrong.
    if (verified != 1) return platform::Error("The update's signature did not verify");
    return platform::success();
}

}  // namespace update

/*
 * Translates a ContentType into its autofill token, its accessibility role and whether it is a
 * secret. The token is found by using the enum value as an index, so the table follows the enum's
 * order.
 */
#include "component/input/content_type.hpp"

#include <array>

namespace component {

namespace {
// Entries 0 to 42 line up with the first 43 enum values.
constexpr std::array<std::string_view, 43> kTokens = {
    "name", "honorific-prefix", "given-name", "additional-name", "family-name", "honorific-suffix", "nickname",
    "organization-title", "organization", "location", "street-address", "address-line1", "address-line2",
    "address-level2", "address-level1", "address-level1+2", "address-level3", "country-name", "postal-code", "tel",
    "email", "url", "cc-number", "cc-name", "cc-given-name", "cc-additional-name", "cc-family-name", "cc-csc",
    "cc-exp", "cc-exp-month", "cc-exp-year", "cc-type", "username", "password", "new-password", "one-time-code",
    "shipment-tracking-number", "flight-number", "date-time", "bday", "bday-day", "bday-month", "bday-year"};
// Stops the build if a value is added or removed before Plain, though it cannot notice two values
// swapped.
static_assert(static_cast<std::size_t>(ContentType::Plain) == 45);
// A list that is too short would leave an empty last entry, which this catches.
static_assert(kTokens.back() == "bday-year");
}  // namespace

// Values from 43 upward, Plain at 45 among them, have no token and give nullopt.
std::optional<std::string_view> content_type_token(ContentType type) {
    auto i = static_cast<std::size_t>(type);
    if (i < kTokens.size()) return kTokens[i];
    return std::nullopt;
}

// Input::render uses this to leave such text out of the accessibility value, even while it is
// unmasked.
bool is_secret(ContentType type) { return type == ContentType::Password || type == ContentType::NewPassword; }

const char* content_type_role(ContentType type) {
    switch (type) {
        case ContentType::Tel: return "phone-input";
        case ContentType::Email: return "email-input";
        case ContentType::Url: return "url-input";
        case ContentType::Password:
        case ContentType::NewPassword: return "password-input";
        case ContentType::DateTime: return "date-time-input";
        case ContentType::Bday: return "date-input";
        default: return "text-input";
    }
}

}  // namespace component

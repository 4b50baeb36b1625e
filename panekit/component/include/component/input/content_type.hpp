#pragma once
// The autofill content type of a field: what kind of text it expects. It
// chooses the field's accessibility role and, where a desktop has one, its
// content-type hint. The two password types keep the value from assistive
// technology.

#include <cstdint>
#include <optional>
#include <string_view>

namespace component {

enum class ContentType : std::uint8_t {
    Name, HonorificPrefix, GivenName, AdditionalName, FamilyName, HonorificSuffix, Nickname, OrganizationTitle,
    Organization, Location, StreetAddress, AddressLine1, AddressLine2, AddressLevel2, AddressLevel1,
    AddressLevel1And2, AddressLevel3, CountryName, PostalCode, Tel, Email, Url, CcNumber, CcName, CcGivenName,
    CcAdditionalName, CcFamilyName, CcCsc, CcExp, CcExpMonth, CcExpYear, CcType, Username, Password, NewPassword,
    OneTimeCode, ShipmentTrackingNumber, FlightNumber, DateTime, Bday, BdayDay, BdayMonth, BdayYear,
    // Three values without a token; the last is a plain text field.
    Untokened1, Untokened2, Plain,
};

// The hint token ("email", "one-time-code" …); none for the last three values.
std::optional<std::string_view> content_type_token(ContentType type);
bool is_secret(ContentType type);
// The accessibility role of a single-line field of this type.
const char* content_type_role(ContentType type);

}  // namespace component

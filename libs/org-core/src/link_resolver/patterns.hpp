#pragma once
// The link resolver's own patterns, compiled once and shared by its sources.

#include "platform/regex.hpp"

namespace link_resolver::patterns {

const platform::regex::Regex& link();          // [[target]] or [[target][description]]
const platform::regex::Regex& heading();       // stars, white space, title (group 2)
const platform::regex::Regex& heading_start(); // stars and one white-space character
const platform::regex::Regex& id_line();       // ":ID: value" (group 1)
const platform::regex::Regex& custom_id_line();
const platform::regex::Regex& radio_definition();

}  // namespace link_resolver::patterns

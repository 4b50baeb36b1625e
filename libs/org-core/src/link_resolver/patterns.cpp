/*
 * Each pattern is compiled on the first call of its function and lives until the program ends, so
 * callers can hold the reference; the heading and ID patterns match at line starts, the link and
 * radio patterns anywhere.
 */
#include "link_resolver/patterns.hpp"

namespace link_resolver::patterns {

using platform::regex::Regex;

const Regex& link() {
    static const Regex re(R"(\[\[((?:[^\[\]\\]|\\.)*)\](?:\[((?:[^\[\]\\]|\\.)*)\])?\])");
    return re;
}

const Regex& heading() {
    static const Regex re(R"((?m)^(\*+)\s+(.*)$)");
    return re;
}

const Regex& heading_start() {
    static const Regex re(R"((?m)^\*+\s)");
    return re;
}

const Regex& id_line() {
    static const Regex re(R"((?mi)^\s*:ID:\s+(\S+)\s*$)");
    return re;
}

const Regex& custom_id_line() {
    static const Regex re(R"((?mi)^\s*:CUSTOM_ID:\s+(\S+)\s*$)");
    return re;
}

const Regex& radio_definition() {
    static const Regex re(R"(<<<([^<>\n]+?)>>>)");
    return re;
}

}  // namespace link_resolver::patterns

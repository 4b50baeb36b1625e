/*
 * Turns entity names such as "alpha" into the UTF-8 text of the character they stand for. A
 * constant table pairs names with code points; the first lookup or count encodes the whole table
 * into a hash map, and later calls only read that map. Because the map lives until the program
 * ends and is not changed after it is built, lookups can hand out views into it instead of copies.
 */
#include "org_core/entities.hpp"

#include <string>
#include <unordered_map>
#include <utility>

namespace entities {

namespace {

// One row of the table below. Several names may share a code point, as "le" and "leq" do, so a
// character does not lead back to a single name.
struct Entry {
    // Written without a leading backslash. The map keeps this view as its key, so it must refer to
    // storage that outlives the map, as a string literal does.
    std::string_view name;
    char32_t code_point;
};

// Every entity is one character.
constexpr Entry kEntities[] = {
    {"alpha", 0x03B1}, {"beta", 0x03B2}, {"gamma", 0x03B3}, {"delta", 0x03B4},
    {"epsilon", 0x03B5}, {"varepsilon", 0x03B5}, {"zeta", 0x03B6}, {"eta", 0x03B7},
    {"theta", 0x03B8}, {"vartheta", 0x03D1}, {"iota", 0x03B9}, {"kappa", 0x03BA},
    {"lambda", 0x03BB}, {"mu", 0x03BC}, {"nu", 0x03BD}, {"xi", 0x03BE},
    {"pi", 0x03C0}, {"varpi", 0x03D6}, {"rho", 0x03C1}, {"varrho", 0x03F1},
    {"sigma", 0x03C3}, {"varsigma", 0x03C2}, {"tau", 0x03C4}, {"upsilon", 0x03C5},
    {"phi", 0x03C6}, {"varphi", 0x03C6}, {"chi", 0x03C7}, {"psi", 0x03C8},
    {"omega", 0x03C9}, {"Alpha", 0x0391}, {"Beta", 0x0392}, {"Gamma", 0x0393},
    {"Delta", 0x0394}, {"Epsilon", 0x0395}, {"Zeta", 0x0396}, {"Eta", 0x0397},
    {"Theta", 0x0398}, {"Iota", 0x0399}, {"Kappa", 0x039A}, {"Lambda", 0x039B},
    {"Mu", 0x039C}, {"Nu", 0x039D}, {"Xi", 0x039E}, {"Pi", 0x03A0},
    {"Rho", 0x03A1}, {"Sigma", 0x03A3}, {"Tau", 0x03A4}, {"Upsilon", 0x03A5},
    {"Phi", 0x03A6}, {"Chi", 0x03A7}, {"Psi", 0x03A8}, {"Omega", 0x03A9},
    {"aleph", 0x2135}, {"beth", 0x2136}, {"gimel", 0x2137}, {"daleth", 0x2138},
    {"to", 0x2192}, {"rightarrow", 0x2192}, {"leftarrow", 0x2190}, {"uparrow", 0x2191},
    {"downarrow", 0x2193}, {"leftrightarrow", 0x2194}, {"Rightarrow", 0x21D2}, {"Leftarrow", 0x21D0},
    {"Uparrow", 0x21D1}, {"Downarrow", 0x21D3}, {"Leftrightarrow", 0x21D4}, {"mapsto", 0x21A6},
    {"hookleftarrow", 0x21A9}, {"hookrightarrow", 0x21AA}, {"pm", 0x00B1}, {"mp", 0x2213},
    {"times", 0x00D7}, {"div", 0x00F7}, {"cdot", 0x22C5}, {"ast", 0x2217},
    {"star", 0x22C6}, {"circ", 0x2218}, {"bullet", 0x2022}, {"oplus", 0x2295},
    {"otimes", 0x2297}, {"le", 0x2264}, {"leq", 0x2264}, {"ge", 0x2265},
    {"geq", 0x2265}, {"ne", 0x2260}, {"neq", 0x2260}, {"approx", 0x2248},
    {"sim", 0x223C}, {"simeq", 0x2243}, {"cong", 0x2245}, {"equiv", 0x2261},
    {"propto", 0x221D}, {"ll", 0x226A}, {"gg", 0x226B}, {"subset", 0x2282},
    {"supset", 0x2283}, {"subseteq", 0x2286}, {"supseteq", 0x2287}, {"in", 0x2208},
    {"notin", 0x2209}, {"ni", 0x220B}, {"forall", 0x2200}, {"exists", 0x2203},
    {"nexists", 0x2204}, {"neg", 0x00AC}, {"land", 0x2227}, {"lor", 0x2228},
    {"cap", 0x2229}, {"cup", 0x222A}, {"vdash", 0x22A2}, {"dashv", 0x22A3},
    {"models", 0x22A7}, {"top", 0x22A4}, {"bot", 0x22A5}, {"perp", 0x22A5},
    {"partial", 0x2202}, {"nabla", 0x2207}, {"infty", 0x221E}, {"int", 0x222B},
    {"iint", 0x222C}, {"iiint", 0x222D}, {"oint", 0x222E}, {"sum", 0x2211},
    {"prod", 0x220F}, {"sqrt", 0x221A}, {"dots", 0x2026}, {"cdots", 0x22EF},
    {"vdots", 0x22EE}, {"ddots", 0x22F1}, {"ldots", 0x2026}, {"emptyset", 0x2205},
    {"varnothing", 0x2205}, {"dagger", 0x2020}, {"ddagger", 0x2021}, {"S", 0x00A7},
    {"P", 0x00B6}, {"langle", 0x27E8}, {"rangle", 0x27E9}, {"lfloor", 0x230A},
    {"rfloor", 0x230B}, {"lceil", 0x2308}, {"rceil", 0x2309}, {"nbsp", 0x00A0},
    {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"shy", 0x00AD},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"laquo", 0x00AB}, {"raquo", 0x00BB},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"prime", 0x2032}, {"Prime", 0x2033},
    {"dag", 0x2020}, {"ddag", 0x2021}, {"copy", 0x00A9}, {"reg", 0x00AE},
    {"trade", 0x2122}, {"sect", 0x00A7}, {"para", 0x00B6}, {"deg", 0x00B0},
    {"cent", 0x00A2}, {"pound", 0x00A3}, {"yen", 0x00A5}, {"euro", 0x20AC},
    {"micro", 0x00B5}, {"ordf", 0x00AA}, {"ordm", 0x00BA}, {"iexcl", 0x00A1},
    {"iquest", 0x00BF}, {"frac12", 0x00BD}, {"frac14", 0x00BC}, {"frac34", 0x00BE},
    {"hbar", 0x210F}, {"ell", 0x2113}, {"wp", 0x2118}, {"Re", 0x211C},
    {"Im", 0x2111}, {"angle", 0x2220}, {"triangle", 0x25B3}, {"diamond", 0x25C7},
    {"clubsuit", 0x2663}, {"diamondsuit", 0x2662}, {"heartsuit", 0x2661}, {"spadesuit", 0x2660},
    {"flat", 0x266D}, {"natural", 0x266E}, {"sharp", 0x266F}, {"checkmark", 0x2713},
    {"surd", 0x221A},
};

// Appends the UTF-8 form of c, choosing the length by its size. The value is not checked, so c
// must be a valid code point and no surrogate.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 and 6 bits: 0x03B1 gives 0xC0 | 0x0E = 0xCE, then 0x80 | 0x31 = 0xB1.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x2192 becomes E2 86 92.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

const std::unordered_map<std::string_view, std::string>& org_entities() {
    // A local static is initialised once, on first use, and the language makes other threads
    // calling at that moment wait until it is complete.
    static const std::unordered_map<std::string_view, std::string> map = [] {
        std::unordered_map<std::string_view, std::string> m;
        m.reserve(std::size(kEntities));
        for (const Entry& e : kEntities) {
            std::string text;
            append_utf8(text, e.code_point);
            // emplace keeps the entry already there, so if a name were listed twice the earlier
            // row would win.
            m.emplace(e.name, std::move(text));
        }
        return m;
    }();
    return map;
}

}  // namespace

// The match is exact and letter case counts: "rightarrow" and "Rightarrow" give different arrows.
// An unknown or empty name gives nullopt, which leaves the fallback to the caller.
std::optional<std::string_view> entity_to_unicode(std::string_view name) {
    const auto& map = org_entities();
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    // Points into the map's own string, so the caller may keep the view without copying it.
    return std::string_view(it->second);
}

// Counts distinct names, not distinct characters: "le" and "leq" add two. Calling this first also
// builds the map.
std::size_t entity_count() { return org_entities().size(); }

}  // namespace entities

// The entity names of Org text (\alpha, \rarr, \nbsp ...) and their Unicode text.

#include <string_view>
#include <unordered_map>

#include "org_syntax/accessors.hpp"

namespace org_syntax {

namespace {

// Pairs one entity name with the text it stands for. Both views point into string literals, which
// live for the whole program, so an entry can be copied freely without either view dangling. It
// needs no constructor, which lets the table be a constexpr array of plain brace lists.
struct Entity {
    // Stored without the leading backslash, since lookups compare whole names: a caller that
    // passes \alpha with its backslash finds nothing. Case is part of the name, so Dagger (‡) and
    // dagger (†) are separate entries.
    std::string_view name;
    // Plain text whose length counts bytes, not characters: in UTF-8 the arrow of rarr takes
    // three. Entries such as lt and amp hold the bare < and &, so an output format that reserves
    // these has to escape the result, as the HTML writer does.
    std::string_view text;
};

constexpr Entity entities[] = {
    // Greek
    {"Alpha", "Α"}, {"Beta", "Β"}, {"Gamma", "Γ"}, {"Delta", "Δ"}, {"Epsilon", "Ε"}, {"Zeta", "Ζ"},
    {"Eta", "Η"}, {"Theta", "Θ"}, {"Iota", "Ι"}, {"Kappa", "Κ"}, {"Lambda", "Λ"}, {"Mu", "Μ"},
    {"Nu", "Ν"}, {"Xi", "Ξ"}, {"Omicron", "Ο"}, {"Pi", "Π"}, {"Rho", "Ρ"}, {"Sigma", "Σ"},
    {"Tau", "Τ"}, {"Upsilon", "Υ"}, {"Phi", "Φ"}, {"Chi", "Χ"}, {"Psi", "Ψ"}, {"Omega", "Ω"},
    {"alpha", "α"}, {"beta", "β"}, {"gamma", "γ"}, {"delta", "δ"}, {"epsilon", "ε"},
    {"varepsilon", "ε"}, {"zeta", "ζ"}, {"eta", "η"}, {"theta", "θ"}, {"vartheta", "ϑ"},
    {"iota", "ι"}, {"kappa", "κ"}, {"lambda", "λ"}, {"mu", "μ"}, {"nu", "ν"}, {"xi", "ξ"},
    {"omicron", "ο"}, {"pi", "π"}, {"varpi", "ϖ"}, {"rho", "ρ"}, {"varrho", "ϱ"}, {"sigma", "σ"},
    {"sigmaf", "ς"}, {"varsigma", "ς"}, {"tau", "τ"}, {"upsilon", "υ"}, {"phi", "φ"},
    {"varphi", "ϕ"}, {"chi", "χ"}, {"psi", "ψ"}, {"omega", "ω"}, {"thetasym", "ϑ"}, {"upsih", "ϒ"},
    {"piv", "ϖ"},
    // Latin letters with marks
    {"Agrave", "À"}, {"agrave", "à"}, {"Aacute", "Á"}, {"aacute", "á"}, {"Acirc", "Â"},
    {"acirc", "â"}, {"Atilde", "Ã"}, {"atilde", "ã"}, {"Auml", "Ä"}, {"auml", "ä"}, {"Aring", "Å"},
    {"aring", "å"}, {"AElig", "Æ"}, {"aelig", "æ"}, {"Ccedil", "Ç"}, {"ccedil", "ç"},
    {"Egrave", "È"}, {"egrave", "è"}, {"Eacute", "É"}, {"eacute", "é"}, {"Ecirc", "Ê"},
    {"ecirc", "ê"}, {"Euml", "Ë"}, {"euml", "ë"}, {"Igrave", "Ì"}, {"igrave", "ì"}, {"Iacute", "Í"},
    {"iacute", "í"}, {"Icirc", "Î"}, {"icirc", "î"}, {"Iuml", "Ï"}, {"iuml", "ï"}, {"Ntilde", "Ñ"},
    {"ntilde", "ñ"}, {"Ograve", "Ò"}, {"ograve", "ò"}, {"Oacute", "Ó"}, {"oacute", "ó"},
    {"Ocirc", "Ô"}, {"ocirc", "ô"}, {"Otilde", "Õ"}, {"otilde", "õ"}, {"Ouml", "Ö"}, {"ouml", "ö"},
    {"Oslash", "Ø"}, {"oslash", "ø"}, {"OElig", "Œ"}, {"oelig", "œ"}, {"Scaron", "Š"},
    {"scaron", "š"}, {"szlig", "ß"}, {"Ugrave", "Ù"}, {"ugrave", "ù"}, {"Uacute", "Ú"},
    {"uacute", "ú"}, {"Ucirc", "Û"}, {"ucirc", "û"}, {"Uuml", "Ü"}, {"uuml", "ü"}, {"Yacute", "Ý"},
    {"yacute", "ý"}, {"Yuml", "Ÿ"}, {"yuml", "ÿ"}, {"fnof", "ƒ"}, {"real", "ℜ"}, {"image", "ℑ"},
    {"weierp", "℘"}, {"ell", "ℓ"}, {"imath", "ı"}, {"jmath", "ȷ"}, {"ETH", "Ð"}, {"eth", "ð"},
    {"THORN", "Þ"}, {"thorn", "þ"},
    // Punctuation and typography
    {"nbsp", "\u00a0"}, {"ensp", "\u2002"}, {"emsp", "\u2003"}, {"thinsp", "\u2009"},
    {"zwnj", "\u200c"}, {"zwj", "\u200d"}, {"lrm", "\u200e"}, {"rlm", "\u200f"}, {"shy", "\u00ad"},
    {"ndash", "–"}, {"mdash", "—"}, {"hyphen", "-"}, {"dash", "-"}, {"lsquo", "‘"}, {"rsquo", "’"},
    {"sbquo", "‚"}, {"ldquo", "“"}, {"rdquo", "”"}, {"bdquo", "„"}, {"laquo", "«"}, {"raquo", "»"},
    {"lsaquo", "‹"}, {"rsaquo", "›"}, {"quot", "\""}, {"acute", "´"}, {"apos", "'"},
    {"iexcl", "¡"}, {"iquest", "¿"}, {"dagger", "†"}, {"dag", "†"}, {"Dagger", "‡"}, {"ddag", "‡"},
    {"para", "¶"}, {"sect", "§"}, {"S", "§"}, {"P", "¶"}, {"copy", "©"}, {"reg", "®"},
    {"trade", "™"}, {"hellip", "…"}, {"dots", "…"}, {"ldots", "…"}, {"cdots", "⋯"},
    {"middot", "·"}, {"bull", "•"}, {"bullet", "•"}, {"prime", "′"}, {"Prime", "″"},
    {"oline", "‾"}, {"frasl", "⁄"}, {"ordf", "ª"}, {"ordm", "º"}, {"cedil", "¸"}, {"uml", "¨"},
    {"macr", "¯"}, {"brvbar", "¦"}, {"vert", "|"}, {"vbar", "|"}, {"amp", "&"}, {"lt", "<"},
    {"gt", ">"}, {"circ", "ˆ"}, {"tilde", "~"}, {"slash", "/"}, {"backslash", "\\"},
    {"nbhy", "\u2011"},
    // Currency
    {"cent", "¢"}, {"pound", "£"}, {"yen", "¥"}, {"euro", "€"}, {"EUR", "€"}, {"curren", "¤"},
    {"dollar", "$"},
    // Numbers and fractions
    {"sup1", "¹"}, {"sup2", "²"}, {"sup3", "³"}, {"frac14", "¼"}, {"frac12", "½"}, {"frac34", "¾"},
    {"permil", "‰"}, {"deg", "°"}, {"micro", "µ"}, {"plusmn", "±"}, {"pm", "±"}, {"mp", "∓"},
    // Mathematics
    {"times", "×"}, {"div", "÷"}, {"divide", "÷"}, {"minus", "−"}, {"lowast", "∗"}, {"ast", "∗"},
    {"star", "⋆"}, {"cdot", "⋅"}, {"sdot", "⋅"}, {"le", "≤"}, {"leq", "≤"}, {"ge", "≥"},
    {"geq", "≥"}, {"ne", "≠"}, {"neq", "≠"}, {"equiv", "≡"}, {"approx", "≈"}, {"asymp", "≈"},
    {"sim", "∼"}, {"simeq", "≃"}, {"cong", "≅"}, {"propto", "∝"}, {"prop", "∝"}, {"infin", "∞"},
    {"infty", "∞"}, {"sum", "∑"}, {"prod", "∏"}, {"int", "∫"}, {"iint", "∬"}, {"oint", "∮"},
    {"partial", "∂"}, {"part", "∂"}, {"nabla", "∇"}, {"forall", "∀"}, {"exist", "∃"},
    {"exists", "∃"}, {"nexist", "∄"}, {"empty", "∅"}, {"emptyset", "∅"}, {"isin", "∈"}, {"in", "∈"},
    {"notin", "∉"}, {"ni", "∋"}, {"sub", "⊂"}, {"subset", "⊂"}, {"sup", "⊃"}, {"supset", "⊃"},
    {"sube", "⊆"}, {"subseteq", "⊆"}, {"supe", "⊇"}, {"supseteq", "⊇"}, {"nsub", "⊄"},
    {"cup", "∪"}, {"cap", "∩"}, {"and", "∧"}, {"wedge", "∧"}, {"or", "∨"}, {"vee", "∨"},
    {"not", "¬"}, {"neg", "¬"}, {"oplus", "⊕"}, {"otimes", "⊗"}, {"perp", "⊥"}, {"angle", "∠"},
    {"ang", "∠"}, {"there4", "∴"}, {"therefore", "∴"}, {"because", "∵"}, {"radic", "√"},
    {"sqrt", "√"}, {"lceil", "⌈"}, {"rceil", "⌉"}, {"lfloor", "⌊"}, {"rfloor", "⌋"},
    {"lang", "⟨"}, {"rang", "⟩"}, {"langle", "⟨"}, {"rangle", "⟩"}, {"aleph", "ℵ"}, {"hbar", "ℏ"},
    {"mid", "∣"}, {"parallel", "∥"}, {"models", "⊨"}, {"vdash", "⊢"}, {"dashv", "⊣"},
    {"top", "⊤"}, {"bot", "⊥"}, {"ll", "≪"}, {"gg", "≫"}, {"loz", "◊"}, {"lozenge", "◊"},
    // Arrows
    {"larr", "←"}, {"leftarrow", "←"}, {"gets", "←"}, {"rarr", "→"}, {"rightarrow", "→"},
    {"to", "→"}, {"uarr", "↑"}, {"uparrow", "↑"}, {"darr", "↓"}, {"downarrow", "↓"}, {"harr", "↔"},
    {"leftrightarrow", "↔"}, {"crarr", "↵"}, {"lArr", "⇐"}, {"Leftarrow", "⇐"}, {"rArr", "⇒"},
    {"Rightarrow", "⇒"}, {"uArr", "⇑"}, {"Uparrow", "⇑"}, {"dArr", "⇓"}, {"Downarrow", "⇓"},
    {"hArr", "⇔"}, {"Leftrightarrow", "⇔"}, {"iff", "⇔"}, {"mapsto", "↦"},
    {"longrightarrow", "⟶"}, {"longleftarrow", "⟵"}, {"Longrightarrow", "⟹"},
    {"Longleftarrow", "⟸"}, {"leadsto", "↝"},
    // Miscellaneous
    {"spades", "♠"}, {"clubs", "♣"}, {"hearts", "♥"}, {"diams", "♦"}, {"smiley", "☺"},
    {"blacksmile", "☻"}, {"sad", "☹"}, {"frowny", "☹"}, {"checkmark", "✓"}, {"check", "✓"},
    {"male", "♂"}, {"female", "♀"}, {"phone", "☎"}, {"ohm", "Ω"}, {"mho", "℧"}, {"alefsym", "ℵ"},
    {"laplace", "ℒ"}, {"natural", "♮"}, {"flat", "♭"}, {"sharp", "♯"}, {"Diamond", "⋄"},
    {"wp", "℘"}, {"Re", "ℜ"}, {"Im", "ℑ"},
};

}  // namespace

// Finds the text by exact match, with no prefix search or case folding: alpha gives α, while alph,
// ALPHA and the empty name give nullopt. The returned view refers to the static data and not to
// name, so it stays valid after the caller's buffer is gone.
std::optional<std::string_view> lookup_entity(std::string_view name) {
    // Filled on the first call and kept until the program ends. A local static is initialised once
    // even when threads arrive together, and later calls only read the const map, so callers need
    // no lock. The keys own nothing, which works because they refer to literals; a key made from a
    // temporary string would dangle.
    static const std::unordered_map<std::string_view, std::string_view> table = [] {
        std::unordered_map<std::string_view, std::string_view> m;
        // If a name is ever listed twice, the earlier entry wins: emplace leaves an existing key
        // alone and reports nothing here.
        for (const Entity& e : entities) m.emplace(e.name, e.text);
        return m;
    }();
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace org_syntax

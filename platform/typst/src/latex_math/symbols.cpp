/*
 * Translates LaTeX command names, given without their backslash, into pieces of Typst math source.
 * Three lookups share one pattern: each searches a constant table of its own and returns the Typst
 * text, or no value when the name is not listed, which leaves the choice of a fallback to the
 * caller. The tables are built on first use and never change afterwards, so the lookups depend on
 * no order of calls. Keys and values are views of string literals, so a returned view stays valid
 * for the rest of the program.
 */
#include "symbols.hpp"

#include <string>
#include <unordered_map>

namespace platform::typst::latex {

namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

// Names are compared exactly, case included, and several pairs differ in nothing else:
// "rightarrow" gives "arrow.r" but "Rightarrow" gives "arrow.r.double", and "vert" is a single bar
// where "Vert" is a double one. Lowercasing a name before the lookup would merge them.
const Table& symbols() {
    // The map holds one entry per key, and a repeated key is dropped without an error, so search
    // for a name before adding it. Values are Typst source, not display text: characters with a
    // meaning in Typst carry a backslash, written twice in C++, so "\\#" reaches Typst as "\#" and
    // prints a hash sign instead of starting code. The "!" entry uses that meaning on purpose and
    // calls h() with a negative width to pull its neighbours together.
    static const Table table = {
        // Greek; LaTeX's plain epsilon, phi and theta variants are Typst's ".alt" ones.
        {"alpha", "alpha"}, {"beta", "beta"}, {"gamma", "gamma"}, {"delta", "delta"},
        {"epsilon", "epsilon.alt"}, {"varepsilon", "epsilon"}, {"zeta", "zeta"}, {"eta", "eta"},
        {"theta", "theta"}, {"vartheta", "theta.alt"}, {"iota", "iota"}, {"kappa", "kappa"},
        {"varkappa", "kappa.alt"}, {"lambda", "lambda"}, {"mu", "mu"}, {"nu", "nu"}, {"xi", "xi"},
        {"omicron", "omicron"}, {"pi", "pi"}, {"varpi", "pi.alt"}, {"rho", "rho"}, {"varrho", "rho.alt"},
        {"sigma", "sigma"}, {"varsigma", "sigma.alt"}, {"tau", "tau"}, {"upsilon", "upsilon"},
        {"phi", "phi.alt"}, {"varphi", "phi"}, {"chi", "chi"}, {"psi", "psi"}, {"omega", "omega"},
        {"Gamma", "Gamma"}, {"Delta", "Delta"}, {"Theta", "Theta"}, {"Lambda", "Lambda"}, {"Xi", "Xi"},
        {"Pi", "Pi"}, {"Sigma", "Sigma"}, {"Upsilon", "Upsilon"}, {"Phi", "Phi"}, {"Psi", "Psi"},
        {"Omega", "Omega"},
        // binary operators
        {"pm", "plus.minus"}, {"mp", "minus.plus"}, {"times", "times"}, {"div", "div"}, {"cdot", "dot.op"},
        {"ast", "ast"}, {"star", "star"}, {"circ", "compose"}, {"bullet", "bullet"}, {"oplus", "plus.circle"},
        {"ominus", "minus.circle"}, {"otimes", "times.circle"}, {"odot", "dot.circle"}, {"cap", "sect"},
        {"cup", "union"}, {"setminus", "without"}, {"wedge", "and"}, {"land", "and"}, {"vee", "or"},
        {"lor", "or"}, {"neg", "not"}, {"lnot", "not"}, {"amalg", "product.co"}, {"dagger", "dagger"},
        {"ddagger", "dagger.double"}, {"wr", "wreath"},
        // relations
        {"leq", "lt.eq"}, {"le", "lt.eq"}, {"geq", "gt.eq"}, {"ge", "gt.eq"}, {"neq", "eq.not"}, {"ne", "eq.not"},
        {"leqslant", "lt.eq.slant"}, {"geqslant", "gt.eq.slant"}, {"approx", "approx"}, {"equiv", "equiv"},
        {"sim", "tilde.op"}, {"simeq", "tilde.eq"}, {"cong", "tilde.equiv"}, {"propto", "prop"},
        {"ll", "lt.double"}, {"gg", "gt.double"}, {"subset", "subset"}, {"supset", "supset"},
        {"subseteq", "subset.eq"}, {"supseteq", "supset.eq"}, {"subsetneq", "subset.neq"},
        {"supsetneq", "supset.neq"}, {"in", "in"}, {"notin", "in.not"}, {"ni", "in.rev"}, {"perp", "perp"},
        {"parallel", "parallel"}, {"mid", "divides"}, {"nmid", "divides.not"}, {"models", "models"},
        {"vdash", "tack.r"}, {"dashv", "tack.l"}, {"prec", "prec"}, {"succ", "succ"}, {"preceq", "prec.eq"},
        {"succeq", "succ.eq"}, {"doteq", "≐"}, {"asymp", "≍"},
        // arrows
        {"to", "arrow.r"}, {"rightarrow", "arrow.r"}, {"leftarrow", "arrow.l"}, {"gets", "arrow.l"},
        {"leftrightarrow", "arrow.l.r"}, {"Rightarrow", "arrow.r.double"}, {"Leftarrow", "arrow.l.double"},
        {"Leftrightarrow", "arrow.l.r.double"}, {"iff", "arrow.l.r.double.long"},
        {"implies", "arrow.r.double.long"}, {"impliedby", "arrow.l.double.long"}, {"mapsto", "arrow.r.bar"},
        {"longmapsto", "arrow.r.long.bar"}, {"longrightarrow", "arrow.r.long"}, {"longleftarrow", "arrow.l.long"},
        {"longleftrightarrow", "arrow.l.r.long"}, {"Longrightarrow", "arrow.r.double.long"},
        {"Longleftarrow", "arrow.l.double.long"}, {"Longleftrightarrow", "arrow.l.r.double.long"},
        {"uparrow", "arrow.t"}, {"downarrow", "arrow.b"}, {"updownarrow", "arrow.t.b"},
        {"Uparrow", "arrow.t.double"}, {"Downarrow", "arrow.b.double"}, {"hookrightarrow", "arrow.r.hook"},
        {"hookleftarrow", "arrow.l.hook"}, {"nearrow", "arrow.tr"}, {"searrow", "arrow.br"},
        {"nwarrow", "arrow.tl"}, {"swarrow", "arrow.bl"}, {"leadsto", "arrow.r.squiggly"},
        {"rightleftharpoons", "harpoons.rtlb"}, {"rightharpoonup", "harpoon.rt"},
        // other symbols
        {"infty", "infinity"}, {"partial", "diff"}, {"nabla", "nabla"}, {"forall", "forall"},
        {"exists", "exists"}, {"nexists", "exists.not"}, {"emptyset", "emptyset"}, {"varnothing", "emptyset"},
        {"hbar", "planck.reduce"}, {"ell", "ell"}, {"Re", "Re"}, {"Im", "Im"}, {"aleph", "aleph"},
        {"beth", "beth"}, {"angle", "angle"}, {"triangle", "triangle.t"}, {"square", "square"},
        {"ldots", "dots.h"}, {"dots", "dots.h"}, {"cdots", "dots.h.c"}, {"vdots", "dots.v"},
        {"ddots", "dots.down"}, {"prime", "prime"}, {"top", "top"}, {"bot", "bot"}, {"wp", "℘"},
        {"colon", "colon"}, {"backslash", "backslash"}, {"surd", "sqrt"}, {"checkmark", "checkmark"},
        {"therefore", "therefore"}, {"because", "because"}, {"S", "section"}, {"P", "pilcrow"},
        {"dag", "dagger"}, {"ddag", "dagger.double"}, {"cdotp", "dot.c"}, {"lbrace", "\\{"}, {"rbrace", "\\}"},
        {"langle", "angle.l"}, {"rangle", "angle.r"}, {"lceil", "⌈"}, {"rceil", "⌉"},
        {"lfloor", "⌊"}, {"rfloor", "⌋"}, {"vert", "bar.v"}, {"Vert", "bar.v.double"},
        {"lvert", "bar.v"}, {"rvert", "bar.v"}, {"lVert", "bar.v.double"}, {"rVert", "bar.v.double"},
        {"imath", "dotless.i"}, {"jmath", "dotless.j"},
        // big operators
        {"sum", "sum"}, {"prod", "product"}, {"coprod", "product.co"}, {"int", "integral"},
        {"iint", "integral.double"}, {"iiint", "integral.triple"}, {"oint", "integral.cont"},
        {"bigcup", "union.big"}, {"bigcap", "sect.big"}, {"bigoplus", "plus.circle.big"},
        {"bigotimes", "times.circle.big"}, {"bigodot", "dot.circle.big"}, {"bigvee", "or.big"},
        {"bigwedge", "and.big"}, {"biguplus", "union.plus.big"}, {"bigsqcup", "union.sq.big"},
        // named functions
        {"sin", "sin"}, {"cos", "cos"}, {"tan", "tan"}, {"cot", "cot"}, {"sec", "sec"}, {"csc", "csc"},
        {"arcsin", "arcsin"}, {"arccos", "arccos"}, {"arctan", "arctan"}, {"sinh", "sinh"}, {"cosh", "cosh"},
        {"tanh", "tanh"}, {"coth", "coth"}, {"log", "log"}, {"ln", "ln"}, {"lg", "lg"}, {"exp", "exp"},
        {"det", "det"}, {"dim", "dim"}, {"ker", "ker"}, {"deg", "deg"}, {"gcd", "gcd"}, {"hom", "hom"},
        {"arg", "arg"}, {"max", "max"}, {"min", "min"}, {"sup", "sup"}, {"inf", "inf"}, {"lim", "lim"},
        {"liminf", "liminf"}, {"limsup", "limsup"}, {"Pr", "Pr"}, {"bmod", "mod"},
        // spacing
        {",", "thin"}, {":", "med"}, {">", "med"}, {";", "thick"}, {"!", "#h(-0.1667em)"}, {" ", "space"},
        {"quad", "quad"}, {"qquad", "wide"}, {"thinspace", "thin"}, {"medspace", "med"},
        {"thickspace", "thick"}, {"enspace", "space.en"},
        // escaped characters
        {"{", "\\{"}, {"}", "\\}"}, {"|", "bar.v.double"}, {"#", "\\#"}, {"$", "\\$"}, {"%", "%"},
        {"&", "\\&"}, {"_", "\\_"},
        // size and spacing hints that change nothing here
        {"displaylimits", ""}, {"nonumber", ""}, {"notag", ""}, {"relax", ""},
    };
    // Returned by reference, so a lookup does not copy the whole map.
    return table;
}

}  // namespace

// The name comes without its backslash: "leq" gives "lt.eq", while "\leq" would find nothing.
// One-character commands go by the character itself, so "," gives "thin".
std::optional<std::string_view> symbol(std::string_view name) {
    const Table& table = symbols();
    // The map hashes and compares characters, not addresses, so the name may be a slice of any
    // buffer and need not outlive the call.
    if (auto it = table.find(name); it != table.end()) return it->second;
    return std::nullopt;
}

// For commands that wrap a single argument. The result is a pattern, not finished source: "{}"
// marks where the converted argument belongs, so "hat" with x is meant to end as "hat(x)". None of
// these names is also in the symbol table, so the two lookups can be tried in either order.
std::optional<std::string_view> unary_template(std::string_view name) {
    // Each pattern has exactly one "{}" and no other braces; a new entry should keep to that, so
    // the slot stays unambiguous. "mathbf" calls the function of that name from MATH_PRELUDE,
    // which makes letters upright as well as bold, so its output needs the prelude in the same
    // Typst source; "boldsymbol" and "bm" use Typst's own bold and leave the slant alone. In
    // "phantom" the dollar signs put the argument back into math mode inside the content block
    // that hide takes.
    static const Table table = {
        {"hat", "hat({})"}, {"widehat", "hat({})"}, {"tilde", "tilde({})"}, {"widetilde", "tilde({})"},
        {"bar", "macron({})"}, {"dot", "dot({})"}, {"ddot", "dot.double({})"}, {"dddot", "dot.triple({})"},
        {"vec", "arrow({})"}, {"overrightarrow", "arrow({})"}, {"overleftarrow", "arrow.l({})"},
        {"breve", "breve({})"}, {"acute", "acute({})"}, {"grave", "grave({})"}, {"check", "caron({})"},
        {"mathring", "circle({})"}, {"overline", "overline({})"}, {"underline", "underline({})"},
        {"mathbb", "bb({})"}, {"mathcal", "cal({})"}, {"mathscr", "cal({})"}, {"mathfrak", "frak({})"},
        {"mathsf", "sans({})"}, {"mathtt", "mono({})"}, {"mathrm", "upright({})"}, {"mathit", "italic({})"},
        {"mathbf", "mathbf({})"}, {"boldsymbol", "bold({})"}, {"bm", "bold({})"},
        {"mathnormal", "{}"}, {"cancel", "cancel({})"}, {"bcancel", "cancel(inverted: #true, {})"},
        {"xcancel", "cancel(cross: #true, {})"}, {"phantom", "#hide[${}$]"},
    };
    if (auto it = table.find(name); it != table.end()) return it->second;
    // Reached for any command not listed, including those that take more than one argument, such
    // as "frac".
    return std::nullopt;
}

// A narrower question than symbol(): it answers only for commands listed as delimiters, so "alpha"
// gives no value here although symbol() knows it. That lets a caller tell a bracket from an
// ordinary symbol.
std::optional<std::string_view> delimiter_command(std::string_view name) {
    // Every name here is also in the symbol table with the same Typst text, so a delimiter comes
    // out alike through either lookup. Change both entries together, or "langle" could look
    // different depending on which function was asked.
    static const Table table = {
        {"{", "\\{"}, {"}", "\\}"}, {"|", "bar.v.double"}, {"langle", "angle.l"}, {"rangle", "angle.r"},
        {"lceil", "⌈"}, {"rceil", "⌉"}, {"lfloor", "⌊"}, {"rfloor", "⌋"},
        {"vert", "bar.v"}, {"Vert", "bar.v.double"}, {"lvert", "bar.v"}, {"rvert", "bar.v"},
        {"lVert", "bar.v.double"}, {"rVert", "bar.v.double"}, {"lbrace", "\\{"}, {"rbrace", "\\}"},
        {"backslash", "backslash"}, {"uparrow", "arrow.t"}, {"downarrow", "arrow.b"},
    };
    if (auto it = table.find(name); it != table.end()) return it->second;
    // Plain characters such as "(" or "[" are not commands and end up here too; the table covers
    // only names written after a backslash.
    return std::nullopt;
}

}  // namespace platform::typst::latex

/*
 * Checks the LaTeX math converter and the expansion of a note's own commands. One table of
 * conversions serves two tests: the first compares the exact Typst text, the last puts every
 * result into a single document behind MATH_PRELUDE and compiles it, so a new row is held to both.
 * Refusals are pinned by their exact messages. LatexMacros keeps its definitions between calls, so
 * the order of the calls on one object matters. Only the compile test needs the Typst compiler.
 */
#include "platform/typst/engine.hpp"
#include "platform/typst/latex_math.hpp"

#include <gtest/gtest.h>

namespace latex_math_test {

namespace typst = platform::typst;

namespace {

// A formula and the Typst text it must become, compared exactly, spaces included.
struct Conversion {
    const char* latex;
    const char* typst;
};

// Some rules run through the rows. Scripts are put in parentheses, the lower one first whatever
// the input order, so x^{2n}_{i+1} gives x_(i + 1)^(2 n). An argument without braces is one
// character: \frac12 is frac(1, 2). An empty matrix cell followed by a row break becomes "", while
// a row break at the end adds no row. Names Typst does not have itself, such as mathbf or
// colortext, must come from the prelude, or the compile test fails.
const Conversion conversions[] = {
    {"x^2 + y_1", "x^(2) + y_(1)"},
    {"x^{2n}_{i+1}", "x_(i + 1)^(2 n)"},
    {"x2", "x 2"},  // letters never merge into a Typst identifier
    {"a->b <= c", "a - > b < = c"},  // nor punctuation into a Typst shorthand
    {"\\frac{a}{b}", "frac(a, b)"},
    {"\\frac12", "frac(1, 2)"},
    {"\\frac{a,b}{c}", "frac(a \\, b, c)"},  // a comma must not split the call
    {"\\dfrac{1}{x}", "display(frac(1, x))"},
    {"\\sqrt{x}", "sqrt(x)"},
    {"\\sqrt[3]{x+1}", "root(3, x + 1)"},
    {"\\binom{n}{k}", "binom(n, k)"},
    {"\\sum_{i=1}^{n} i", "sum_(i = 1)^(n) i"},
    {"\\sum\\limits_{i} x_i", "limits(sum)_(i) x_(i)"},
    {"\\int_0^\\infty e^{-x}\\,dx", "integral_(0)^(infinity) e^(- x) thin d x"},
    {"\\lim_{x \\to 0} \\frac{\\sin x}{x}", "lim_(x arrow.r 0) frac(sin x, x)"},
    {"\\alpha\\leq\\beta \\epsilon \\varepsilon \\phi \\varphi", "alpha lt.eq beta epsilon.alt epsilon phi.alt phi"},
    {"\\left( \\frac{a}{b} \\right)", "lr(\\( frac(a, b) \\))"},
    {"\\left. x \\right|_{0}", "lr(zws x bar.v)_(0)"},
    {"\\left\\{ x \\middle| x > 0 \\right\\}", "lr(\\{ x mid(bar.v) x > 0 \\})"},
    {"\\lfloor x \\rfloor", "⌊ x ⌋"},
    {"\\hat{x} \\bar{y} \\vec{v} \\ddot{b}", "hat(x) macron(y) arrow(v) dot.double(b)"},
    {"\\mathbf{x} \\mathbb{R} \\mathcal{L} \\mathrm{d}", "mathbf(x) bb(R) cal(L) upright(d)"},
    {"\\text{if } x", "\"if \" x"},
    {"\\text{say \"hi\"}", "\"say \\\"hi\\\"\""},
    {"\\textbf{b} \\textup{u}", "textbf(\"b\") textrm(\"u\")"},
    {"\\operatorname{sgn} x", "op(\"sgn\") x"},
    {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "mat(delim: #\"(\", a, b; c, d)"},
    {"\\begin{bmatrix} 1 & \\\\ 0 & 1 \\\\ \\end{bmatrix}", "mat(delim: #\"[\", 1, \"\"; 0, 1)"},
    {"\\begin{array}{cc} a & b \\end{array}", "mat(delim: #none, a, b)"},
    {"\\begin{cases} 1 & x > 0 \\\\ 0 & \\text{else} \\end{cases}", "cases(1 & quad x > 0, 0 & quad \"else\")"},
    {"a &= b \\\\ c &= d \\\\", "a & = b \\ c & = d"},
    {"\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}", "a & = b \\ c & = d"},
    {"\\color{red} x + y", "colortext(#\"red\", x + y)"},
    {"{\\color{blue} x} + y", "colortext(#\"blue\", x) + y"},
    {"\\textcolor{green}{z}", "colortext(#\"green\", z)"},
    {"\\color{\"#x} y", "colortext(#\"\\\"#x\", y)"},  // the name stays a string
    {"\\overbrace{a+b}^{n}", "overbrace(a + b, n)"},
    {"\\cancel{x} \\not\\in \\not=", "cancel(x) cancel(angle: #20deg, in) eq.not"},
    {"{a+b}^2", "attach(a + b, t: 2)"},
    {"{}^{14}C", "attach(zws, t: 14) C"},
    {"f'(x)", "f' \\( x \\)"},
    {"a \\quad b \\qquad c \\; d \\! e", "a quad b wide c thick d #h(-0.1667em) e"},
    {"\\{ 1 \\} \\# \\$ \\% \\& \\_", "\\{ 1 \\} \\# \\$ % \\& \\_"},
    {"a / b \" @", "a \\/ b \\\" \\@"},
    {"\\displaystyle \\sum_k k", "display(sum_(k) k)"},
    {"x % a comment\n + 1", "x + 1"},
    {"\\pmod{n}", "quad \\(mod n\\)"},
    {"\\overset{!}{=}", "attach(limits(=), t: !)"},
    {"αβ ≤ 1", "α β ≤ 1"},
    // Rules between an array's columns; the outer ones have no place in a matrix.
    {"\\begin{array}{cc|c} 1 & 2 & 3 \\end{array}", "mat(delim: #none, augment: #(vline: (2, )), 1, 2, 3)"},
    {"\\begin{array}{|l|p{2cm}|r|} a & b & c \\end{array}", "mat(delim: #none, augment: #(vline: (1, 2, )), a, b, c)"},
    {"\\begin{array}{cc} 1 & 2 \\end{array}", "mat(delim: #none, 1, 2)"},
    {"\\boxed{x = 1}", "#box(stroke: 0.5pt, inset: 0.25em, $x = 1$)"},
    // Cross-reference and numbering marks show nothing.
    {"E = mc^2 \\label{eq:e} \\nonumber", "E = m c^(2)"},
};

TEST(LatexToTypst, Conversions) {
    for (const Conversion& c : conversions) {
        auto got = typst::latex_to_typst(c.latex);
        // ASSERT ends the test here because the next line reads the value; a mere difference in
        // text lets the remaining rows run.
        ASSERT_TRUE(got.ok()) << c.latex << ": " << got.error().message();
        EXPECT_EQ(*got, c.typst) << c.latex;
    }
}

// The note's own commands: taken out where they are defined, expanded where used.
TEST(LatexMacros, DefinitionsAreTakenAndUsesExpanded) {
    typst::LatexMacros macros;
    // The definitions vanish but the text around them stays: the space between the two and the
    // final x. The name may stand in braces or bare.
    EXPECT_EQ(macros.take_definitions("\\newcommand{\\R}{\\mathbb{R}} \\newcommand\\abs[1]{\\lvert #1\\rvert}x"), " x");
    // This goes to the same object, so \R now means \mathbf{R}, as the first case below shows.
    // \pow takes two arguments, the first optional with the default 2.
    EXPECT_EQ(macros.take_definitions("\\renewcommand*{\\R}{\\mathbf{R}}\\def\\e{\\varepsilon}"
                                      "\\DeclareMathOperator*{\\argmax}{arg\\,max}"
                                      "\\newcommand{\\pow}[2][2]{#2^{#1}}"),
              "");
    // A use is replaced in braces so that a script after it applies to the whole: \R^2 becomes
    // {\mathbf{R}}^2. Names match in full, so \Rightarrow and \Re are left alone although \R is
    // defined. \pow{x} fills in the default and gives {x^{2}}, while \pow[3]{y} gives {y^{3}}.
    const struct {
        const char* latex;
        const char* expanded;
    } cases[] = {
        {"x \\in \\R^2", "x \\in {\\mathbf{R}}^2"},
        {"\\abs{a+b} \\abs x", "{\\lvert a+b\\rvert} {\\lvert x\\rvert}"},
        {"\\e \\argmax_x \\Rightarrow", "{\\varepsilon} {\\operatorname*{arg\\,max}}_x \\Rightarrow"},
        {"\\pow{x} \\pow[3]{y}", "{x^{2}} {y^{3}}"},
        {"\\\\ \\{ \\Re", "\\\\ \\{ \\Re"},
    };
    for (const auto& c : cases) EXPECT_EQ(macros.expand(c.latex), c.expanded) << c.latex;
    // A command that uses itself stops, the formula as written.
    typst::LatexMacros looping;
    // Each round of expansion would double the uses of \x, so without a stop the text would grow
    // without end.
    looping.take_definitions("\\newcommand{\\x}{\\x\\x}");
    EXPECT_EQ(looping.expand("\\x + 1"), "\\x + 1");
}

// Each input breaks one rule. "&" is refused inside plain braces although the conversions above
// accept it at the top level and in environments.
TEST(LatexToTypst, Refusals) {
    const struct {
        const char* latex;
        const char* message;
    } cases[] = {
        {"\\foo", "Unknown LaTeX command \\foo"},
        {"\\begin{foo} x \\end{foo}", "Unknown LaTeX environment foo"},
        {"\\begin{pmatrix} x \\end{bmatrix}", "\\begin{pmatrix} ended by \\end{bmatrix}"},
        {"\\begin{pmatrix} x", "Missing \\end{pmatrix}"},
        {"{x", "Unbalanced braces: missing }"},
        {"x}", "Unbalanced braces: unexpected }"},
        {"\\left( x", "Missing \\right"},
        {"x \\right)", "\\right without \\left"},
        {"\\frac{a}", "Missing argument"},
        {"x^2^3", "Double superscript"},
        {"{a & b}", "Misplaced &"},
        {"\\text{$x$}", "Unsupported math inside \\text"},
        {"\\text{\\foo}", "Unsupported command inside \\text"},
        {"\\left\\foo x \\right)", "Unknown delimiter \\foo after \\left"},
        {"#", "Unsupported character #"},
        {"\\", "Lone backslash"},
    };
    for (const auto& c : cases) {
        auto got = typst::latex_to_typst(c.latex);
        // The value in the message is read only when the assertion fails, which is just when got
        // holds one.
        ASSERT_FALSE(got.ok()) << c.latex << " gave " << *got;
        EXPECT_EQ(got.error().message(), c.message) << c.latex;
    }
}

TEST(LatexToTypst, DeepNestingIsRefusedNotOverflowed) {
    // The braces balance, so depth is the only thing to object to. A converter that recursed once
    // per brace with no limit could run out of stack here.
    std::string deep(100'000, '{');
    deep += std::string(100'000, '}');
    auto got = typst::latex_to_typst(deep);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), "Formula nested too deeply");
    // A hundred levels must still convert, so the limit has to lie above that and below 100,000.
    EXPECT_TRUE(typst::latex_to_typst(std::string(100, '{') + "x" + std::string(100, '}')).ok());
}

// What the converter writes must be Typst the compiler takes, with the prelude.
TEST(LatexToTypst, EveryConversionCompilesWithThePrelude) {
    // Fails at once when no compiler is found, rather than later with a less direct error.
    ASSERT_TRUE(typst::compiler_path().has_value());
    // The prelude comes first because Typst definitions hold only for what follows them.
    std::string doc(typst::MATH_PRELUDE);
    doc += "#set page(width: 16cm, height: auto, margin: 4pt)\n";
    for (const Conversion& c : conversions) {
        auto got = typst::latex_to_typst(c.latex);
        ASSERT_TRUE(got.ok());
        // The spaces inside the dollar signs make each formula a display equation.
        doc += "$ " + *got + " $\n\n";
    }
    auto engine = typst::Engine::create(doc);
    ASSERT_TRUE(engine.ok());
    // All rows compile in one run, so a single bad one fails the test; the full message is printed
    // to help find it.
    auto pdf = engine->pdf();
    ASSERT_TRUE(pdf.ok()) << pdf.error().full_message();
    EXPECT_EQ(pdf->substr(0, 5), "%PDF-");
}

}  // namespace

}  // namespace latex_math_test

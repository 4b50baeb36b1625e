/*
 * Runs formulas through the renderer and checks what comes back: the SVG in the cache folder, the
 * sizes and baseline ratio read from it, and whether a failure is remembered. The fixture gives a
 * test its own temporary folder, which holds the cache, fake compilers and marker files. Tests
 * steer the renderer from outside through QUORVEL_TYPST, PATH and TMPDIR, then repeat a call to
 * see whether the answer came from the cache or from a new run, so the order of calls within a
 * test matters. Pruning, key, scaling and tool search helpers are called directly, and a derived
 * fixture covers the pdflatex and mutool route.
 */
#include "org_render/latex_render.hpp"

#include "env_guard.hpp"
#include "platform/regex.hpp"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

namespace latex_render_test {

namespace fs = platform::fs;
using latex_render::LatexRenderer;
using latex_render::RenderedLatex;
using Kind = org_ops::LatexDelimiter::Kind;

namespace {

class RendererTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so dir() is not reached with an empty
    // temp_.
    void SetUp() override {
        auto made = fs::TempDir::create("quorvel-latex-test");
        ASSERT_TRUE(made.ok());
        temp_.emplace(std::move(*made));
    }
    fs::Path dir() const { return temp_->path(); }
    // Writes a file under the test's folder and gives back its path. A name with a folder in it,
    // such as "two/faketool", needs that folder made first. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::string file(const std::string& name, const std::string& text) const {
        const fs::Path path = dir() / name;
        EXPECT_TRUE(fs::write_atomic(path, text).ok());
        return path.native();
    }
    // Optional because the folder is made in SetUp, not when the fixture is constructed.
    std::optional<fs::TempDir> temp_;
};

// Cuts the text after its first '>'. With no '>' at all, npos + 1 wraps to 0 and the result is
// empty, so the checks on it fail instead of matching somewhere deeper in the drawing.
std::string root_tag(const std::string& svg) { return svg.substr(0, svg.find('>') + 1); }

TEST_F(RendererTest, TypstRouteInlineHasBaselineAndScaledSize) {
    // No pdflatex backend is handed over, so a result here has to come through the Typst route.
    LatexRenderer renderer(dir() / "cache", std::nullopt);
    auto inline_math = renderer.render("x^2 + \\frac{a}{b}", false, {Kind::InlineDollar, {}}, 16, "1a2b3c", {});
    ASSERT_TRUE(inline_math.has_value());
    EXPECT_EQ(inline_math->path.parent_path(), dir() / "cache");
    const std::string svg = fs::read_to_string(inline_math->path).value();
    const std::string root = root_tag(svg);
    // The ratio must be the first attribute, below 1 and written with exactly nine decimals.
    const platform::regex::Regex ratio_re(R"re(^<svg data-baseline-ratio="(0\.\d{9})")re");
    ASSERT_TRUE(ratio_re.is_match(root)) << root;
    ASSERT_TRUE(inline_math->baseline_ratio.has_value());
    EXPECT_GT(*inline_math->baseline_ratio, 0.3);
    EXPECT_LT(*inline_math->baseline_ratio, 1.0);
    // The closing quote right after three decimals rules out a unit, so "12.345" matches and
    // "12.345pt" does not.
    const platform::regex::Regex size_re(R"re(width="\d+\.\d{3}" height="\d+\.\d{3}")re");
    EXPECT_TRUE(size_re.is_match(root)) << root;
    EXPECT_EQ(root.find("pt\""), std::string::npos);
    EXPECT_NE(svg.find("#1a2b3c"), std::string::npos);  // drawn in the colour asked for
    EXPECT_NE(svg.find("stroke=\"#1a2b3c\""), std::string::npos) << "outlined in it too, as heavy as text";

    auto display = renderer.render("\\sum_{i=1}^{n} i", true, {Kind::DisplayBracket, {}}, 16, "1a2b3c", {});
    ASSERT_TRUE(display.has_value());
    EXPECT_FALSE(display->baseline_ratio.has_value());
    EXPECT_EQ(fs::read_to_string(display->path).value().find("data-baseline-ratio"), std::string::npos);
    EXPECT_GT(*display->height, *inline_math->height);

    // Cached now: no compiler is needed for the same fragment again.
    EnvGuard typst("QUORVEL_TYPST");
    // With no compiler at this path, a render can succeed from here on only if its file is already
    // in the cache.
    typst.set("/nonexistent/typst");
    auto again = renderer.render("x^2 + \\frac{a}{b}", false, {Kind::InlineDollar, {}}, 16, "1a2b3c", {});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->path, inline_math->path);
    EXPECT_EQ(again->width, inline_math->width);
    // A formula not seen before fails, which shows that the changed path is in force and that the
    // hit above really came from the cache.
    EXPECT_FALSE(renderer.render("y", false, {Kind::InlineDollar, {}}, 16, "1a2b3c", {}).has_value());
    // The environment's name is not part of the key.
    auto gathered = renderer.render("\\sum_{i=1}^{n} i", true, {Kind::Environment, "gather*"}, 16, "1a2b3c", {});
    ASSERT_TRUE(gathered.has_value());
    // The compiler is still out of reach, so this can only be the file made for the bracket form
    // of the same sum.
    EXPECT_EQ(gathered->path, display->path);
}

// A compiler that was killed (as on a busy machine) leaves the formula to be
// tried again on the next call; one that refused the formula is not run again.
TEST_F(RendererTest, OnlyAFormulaTheCompilerRefusedIsRemembered) {
    // Looked up before QUORVEL_TYPST is changed, because the script below ends by running this
    // path. Looked up afterwards, it could be the script itself.
    const auto real = platform::typst::compiler_path();
    ASSERT_TRUE(real.has_value());
    const std::string mode = file("mode", "killed");
    const std::string calls = file("calls", "");
    const std::string compiler = file("typst", "#!/bin/sh\necho run >>'" + calls + "'\ncase \"$(cat '" + mode +
                                                   "')\" in\n  killed) kill -9 $$ ;;\n"
                                                   "  refused) echo 'error: unknown variable: egin' >&2; exit 1 ;;\n"
                                                   "esac\nexec '" +
                                                   real->native() + "' \"$@\"\n");
    // The script needs its execute bit to be started as a program.
    ASSERT_EQ(::chmod(compiler.c_str(), 0700), 0);
    EnvGuard typst("QUORVEL_TYPST");
    typst.set(compiler);
    LatexRenderer renderer(dir() / "cache", std::nullopt);
    // Size, colour, display flag and number must stay the same as in the failed_before calls
    // below, or those would ask about another formula.
    const auto render = [&](std::string_view latex) {
        return renderer.render(latex, true, {Kind::DisplayBracket, {}}, 16, "000000", {});
    };
    // A start writes "run" and a line end, 4 bytes, so 12 bytes mean three starts.
    const auto runs = [&] { return fs::read_to_string(calls).value().size() / 4; };

    EXPECT_FALSE(render("a + b").has_value());
    EXPECT_FALSE(renderer.failed_before("a + b", true, 16, "000000", {}));
    file("mode", "compiles");
    EXPECT_TRUE(render("a + b").has_value()) << "tried again once the machine could";

    file("mode", "refused");
    EXPECT_FALSE(render("c + d").has_value());
    // Taken as a starting point because the renders of "a + b" have already added to the count.
    const std::size_t after_refusal = runs();
    // The compiler would now accept "c + d", so a failure below can only come from what was
    // remembered.
    file("mode", "compiles");
    EXPECT_FALSE(render("c + d").has_value());
    EXPECT_TRUE(renderer.failed_before("c + d", true, 16, "000000", {}));
    EXPECT_EQ(runs(), after_refusal) << "a refused formula costs nothing on the next edit";
}

TEST_F(RendererTest, EquationNumberStaysText) {
    LatexRenderer renderer(dir() / "cache", std::nullopt);
    // Written raw, "]" would end the number's content and "#" start code.
    auto numbered = renderer.render("a = b", true, {Kind::Environment, "equation"}, 16, "000000",
                                    std::string("1]#panic(\"x\")"));
    ASSERT_TRUE(numbered.has_value());
    // The same formula without a number gives the width to compare with.
    auto plain = renderer.render("a = b", true, {Kind::Environment, "equation"}, 16, "000000", std::nullopt);
    ASSERT_TRUE(plain.has_value());
    EXPECT_GT(*numbered->width, *plain->width);  // the number is on the line
}

TEST_F(RendererTest, CacheFolderIsPrivate) {
    // Neither "a" nor "cache" exists yet, and nothing is rendered, so the constructor itself has
    // to make both folders.
    LatexRenderer renderer(dir() / "a" / "cache", std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat((dir() / "a" / "cache").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RendererTest, CacheFolderIsPrunedOldestFirst) {
    namespace stdfs = std::filesystem;
    const auto now = stdfs::file_time_type::clock::now();
    // Five files of 100 bytes, aged from 10 hours (f0) down to 6 (f4). The times are set by hand
    // because files written in one go could be too close together to put in order.
    for (int i = 0; i < 5; ++i) {
        const std::string path = file("f" + std::to_string(i) + ".svg", std::string(100, 'x'));
        stdfs::last_write_time(path, now - std::chrono::hours(10 - i));  // f0 the oldest
    }
    // Neither this file nor the folder below may count or be removed. With these 1000 bytes added
    // to the 500 of the SVG files, the first call would be over its limit.
    file("notes.txt", std::string(1000, 'x'));
    ASSERT_TRUE(fs::create_dir_all(dir() / "work.svg").ok());
    // The limits are a number of files and a number of bytes, and the result is how many files
    // were removed. Five files and 500 bytes are within both.
    EXPECT_EQ(latex_render::prune_cache_folder(dir(), 10, 1000), 0u);
    // Five files against three allowed: the two oldest go.
    EXPECT_EQ(latex_render::prune_cache_folder(dir(), 3, 1000), 2u);
    EXPECT_FALSE(fs::exists(dir() / "f0.svg"));
    EXPECT_FALSE(fs::exists(dir() / "f1.svg"));
    EXPECT_TRUE(fs::exists(dir() / "f2.svg"));
    // By bytes: 300 held, 150 allowed.
    EXPECT_EQ(latex_render::prune_cache_folder(dir(), 10, 150), 2u);
    // Removing f2 leaves 200 bytes, still over 150, and removing f3 leaves 100, so the newest file
    // is the one that stays.
    EXPECT_TRUE(fs::exists(dir() / "f4.svg"));
    EXPECT_TRUE(fs::exists(dir() / "notes.txt"));
    EXPECT_TRUE(fs::is_dir(dir() / "work.svg"));
}

// A control character in a formula is refused at once and stays refused:
// no compiler is started to wait out its time on it.
TEST_F(RendererTest, ControlCharactersAreRefusedAtOnce) {
    // Typesetters that only note that they were started.
    const std::string started = (dir() / "started").native();
    const std::string fake = file("fake-typesetter", "#!/bin/sh\ntouch '" + started + "'\nexit 1\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    // Both programs of the second route are the fake as well, so a start on either route would
    // leave the marker file.
    LatexRenderer renderer(dir() / "cache", latex_render::LatexBackend{fake, fake});
    // The value is copied because setenv may invalidate the pointer getenv gave. Afterwards the
    // pointer only tells whether the variable was set.
    const char* compiler = std::getenv("QUORVEL_TYPST");
    const std::string kept = compiler ? compiler : "";
    ::setenv("QUORVEL_TYPST", fake.c_str(), 1);
    // The last case is DEL, 0x7f, which a test for codes below the blank alone would miss.
    for (const std::string latex : {std::string("x\x01y"), std::string("a\x1b[2J"), std::string("b\x7f")}) {
        EXPECT_FALSE(renderer.render(latex, false, {Kind::InlineDollar, {}}, 16, "000000", {}).has_value());
        EXPECT_TRUE(renderer.failed_before(latex, false, 16, "000000", {})) << "would be tried again";
    }
    EXPECT_FALSE(fs::exists(started)) << "a compiler was started for a control character";
    if (compiler) ::setenv("QUORVEL_TYPST", kept.c_str(), 1);
    else ::unsetenv("QUORVEL_TYPST");
    // A tab is a control character too but has to render. This needs the real compiler, so it
    // comes after the variable is put back.
    LatexRenderer real(dir() / "cache", std::nullopt);
    EXPECT_TRUE(real.render("x\ty", false, {Kind::InlineDollar, {}}, 16, "000000", {}).has_value());
}

TEST(LatexRendererKey, WhatChangesTheKey) {
    using latex_render::cache_key;
    const std::string base = cache_key("x^2", false, 16, "1a1a1a", std::nullopt);
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base, cache_key("x^2", false, 16, "1a1a1a", std::nullopt));
    // An entry differs from the base in one argument: formula, display, size, colour, and twice
    // the number.
    const std::string changed[] = {
        cache_key("x^3", false, 16, "1a1a1a", std::nullopt),  cache_key("x^2", true, 16, "1a1a1a", std::nullopt),
        cache_key("x^2", false, 17, "1a1a1a", std::nullopt),  cache_key("x^2", false, 16, "ffffff", std::nullopt),
        cache_key("x^2", false, 16, "1a1a1a", std::string("1")), cache_key("x^2", false, 16, "1a1a1a", std::string("")),
    };
    for (const std::string& k : changed) EXPECT_NE(k, base);
    EXPECT_NE(changed[4], changed[5]);
}

// A value that cannot be used is dropped alone and the others are kept: a ratio of 1.5 is out of
// range while 1 is still allowed, and "10pt" is read as 10.
TEST_F(RendererTest, FromPathReadsOnlyValidValues) {
    const struct {
        const char* svg;
        std::optional<double> width, height, ratio;
    } cases[] = {
        {R"(<svg width="10pt" height="5" data-baseline-ratio="0.5"/>)", 10.0, 5.0, 0.5},
        {R"(<svg width="10" height="5" data-baseline-ratio="1.5"/>)", 10.0, 5.0, std::nullopt},
        {R"(<svg width="abc" height="5" data-baseline-ratio="abc"/>)", std::nullopt, 5.0, std::nullopt},
        {R"(<svg data-baseline-ratio="1"/>)", std::nullopt, std::nullopt, 1.0},
        {R"(not xml <)", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const RenderedLatex r = RenderedLatex::from_path(file("a.svg", c.svg));
        EXPECT_EQ(r.width, c.width) << c.svg;
        EXPECT_EQ(r.height, c.height) << c.svg;
        EXPECT_EQ(r.baseline_ratio, c.ratio) << c.svg;
    }
    // A file that cannot be read still gives an object with its path, just without values.
    const RenderedLatex missing = RenderedLatex::from_path(dir() / "missing.svg");
    EXPECT_EQ(missing.path, dir() / "missing.svg");
    EXPECT_FALSE(missing.width || missing.height || missing.baseline_ratio);
}

// Only the root tag changes: the inner width of 7 stays. Sizes are doubled and written with three
// decimals and no unit, so "10pt" becomes "20.000", and a root without sizes is left as it was.
TEST_F(RendererTest, ScaleSvgDimensionsDoubles) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(<svg x="1" width="10" height="2.5"><g width="7"/></svg>)",
         R"(<svg x="1" width="20.000" height="5.000"><g width="7"/></svg>)"},
        {R"(<svg width="10pt" height="4pt"/>)", R"(<svg width="20.000" height="8.000"/>)"},
        {R"(<svg viewBox="0 0 1 1"/>)", R"(<svg viewBox="0 0 1 1"/>)"},
    };
    for (const auto& c : cases) {
        const std::string path = file("s.svg", c.in);
        ASSERT_TRUE(latex_render::scale_svg_dimensions(path).ok());
        EXPECT_EQ(fs::read_to_string(path).value(), c.out);
    }
    EXPECT_FALSE(latex_render::scale_svg_dimensions(dir() / "missing.svg").ok());
}

TEST_F(RendererTest, FindToolOnAFakePath) {
    ASSERT_TRUE(fs::create_dir_all(dir() / "one").ok());
    ASSERT_TRUE(fs::create_dir_all(dir() / "two").ok());
    // A name that merely starts with the tool's name, in the folder searched first, must not be
    // taken for it.
    ASSERT_TRUE(fs::create_dir_all(dir() / "one" / "faketool-dir").ok());
    // A tool that fails on --version still counts as found.
    const std::string tool = file("two/faketool", "#!/bin/sh\nexit 3\n");
    ::chmod(tool.c_str(), 0755);
    EnvGuard path("PATH");
    path.set((dir() / "one").native() + ":" + (dir() / "two").native() + ":/usr/bin:/bin");
    EXPECT_EQ(latex_render::find_tool("faketool"), tool);
    EXPECT_EQ(latex_render::find_tool("no-such-tool-here"), std::nullopt);
    // The script exits with 3, so what counts is that the tool can be started, not how it ends.
    EXPECT_TRUE(latex_render::tool_works(tool));
    EXPECT_FALSE(latex_render::tool_works((dir() / "missing").native()));
}

// The second route for real: pdflatex and mutool, with the Typst route off.
class PdflatexRoute : public RendererTest {
protected:
    // The base part comes first because dir() needs its folder. The last argument of the renderer,
    // false, turns the Typst route off.
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(fs::create_dir_all(dir() / "tmp").ok());
        tmpdir_.set((dir() / "tmp").native());
        auto pdflatex = latex_render::find_tool("pdflatex");
        auto mutool = latex_render::find_tool("mutool");
        ASSERT_TRUE(pdflatex && mutool) << "pdflatex and mutool are part of the build's dependencies";
        renderer_.emplace(dir() / "cache", latex_render::LatexBackend{*pdflatex, *mutool}, false);
    }
    // Work folders are made in $TMPDIR, which these tests point into their own folder.
    bool work_folders_left() const {
        for (const auto& e : fs::list_dir(dir() / "tmp").value()) {
            if (e.name.rfind("quorvel-latex-work_", 0) == 0) return true;
        }
        return false;
    }
    // Members of the derived class are destroyed before those of the base, so the temporary folder
    // outlives both the guard and the renderer.
    EnvGuard tmpdir_{"TMPDIR"};
    std::optional<LatexRenderer> renderer_;
};

TEST_F(PdflatexRoute, RendersInColourAtTwiceTheSize) {
    auto r = renderer_->render("\\frac{a}{b}", false, {Kind::InlineDollar, {}}, 12, "ff0000", {});
    ASSERT_TRUE(r.has_value());
    const std::string svg = fs::read_to_string(r->path).value();
    EXPECT_NE(svg.find("#ff0000"), std::string::npos);
    ASSERT_TRUE(r->width && r->height);
    // The page of a 12 pt fraction is about 10 pt wide; doubled it is well over that.
    EXPECT_GT(*r->width, 12.0);
    EXPECT_LT(*r->width, 60.0);
    EXPECT_FALSE(work_folders_left());

    // The body comes without \begin and \end; the name of the environment travels in the
    // delimiter.
    auto env = renderer_->render("a &= b \\\\ c &= d", true, {Kind::Environment, "align*"}, 12, "00ff00", {});
    ASSERT_TRUE(env.has_value());
    EXPECT_FALSE(work_folders_left());
}

TEST_F(PdflatexRoute, FailureIsReportedOnceAndNotRetried) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer_->render("\\undefinedcommand x", false, {Kind::InlineDollar, {}}, 12, "000000", {}));
    const std::string first = testing::internal::GetCapturedStderr();
    // The message shows the formula with its backslash doubled, hence four in this literal.
    // Comparing the whole text also shows that nothing else was printed.
    EXPECT_EQ(first, "[org-render] LaTeX render failed for \"\\\\undefinedcommand x\": pdflatex exited with 1\n");
    EXPECT_FALSE(work_folders_left());

    testing::internal::CaptureStderr();
    EnvGuard path("PATH");
    path.set("/nonexistent");  // nothing could run now, and nothing tries
    EXPECT_FALSE(renderer_->render("\\undefinedcommand x", false, {Kind::InlineDollar, {}}, 12, "000000", {}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PdflatexRoute, NoShellEscapeAndNoFilesOutsideTheWorkFolder) {
    const fs::Path marker = dir() / "escaped";
    testing::internal::CaptureStderr();
    // \write18 asks TeX to run a shell command. The result of the render is left open, because
    // what matters is that the marker was not made.
    renderer_->render("x \\immediate\\write18{touch " + marker.native() + "}", false, {Kind::InlineDollar, {}}, 12,
                      "000000", {});
    EXPECT_FALSE(fs::exists(marker));
    // The file holds a valid formula, so a render that managed to read it would succeed; the
    // failure is the proof that it was not read.
    const std::string secret = file("secret.tex", "y");
    EXPECT_FALSE(renderer_->render("\\input{" + secret + "}", false, {Kind::InlineDollar, {}}, 12, "000000", {}));
    const fs::Path written = dir() / "written.tex";
    renderer_->render("x \\newwrite\\f\\immediate\\openout\\f=" + written.native() + "\\immediate\\write\\f{z}", false,
                      {Kind::InlineDollar, {}}, 12, "000000", {});
    // Ends the capture and drops the messages of the three renders.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(written));
}

}  // namespace

}  // namespace latex_render_test

// The built-in languages: names, aliases, grammars and query texts.

#include "component/highlighter/registry.hpp"

#include "builtin_queries.hpp"

#include <tree_sitter_queries.hpp>

#include <array>
#include <utility>

extern "C" {
// These are C symbols, so the declarations need C linkage to match the names the grammar libraries
// export. A grammar that is not linked in shows up as an unresolved symbol at link time.
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_c_sharp();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_embedded_template();
const TSLanguage* tree_sitter_elixir();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_html();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_jsdoc();
const TSLanguage* tree_sitter_kotlin();
const TSLanguage* tree_sitter_lua();
const TSLanguage* tree_sitter_make();
const TSLanguage* tree_sitter_markdown();
const TSLanguage* tree_sitter_markdown_inline();
const TSLanguage* tree_sitter_php();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_scala();
const TSLanguage* tree_sitter_sql();
const TSLanguage* tree_sitter_svelte();
const TSLanguage* tree_sitter_toml();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_yaml();
const TSLanguage* tree_sitter_zig();
}

namespace component {

namespace {

using highlighter::LanguageConfig;
using tree_sitter_queries::published;

// The list and builtin_language_count must change together. A longer list does not compile, but a
// shorter one does: the spare slots become the enumerator with value zero, and the registry would
// then walk that language again.
constexpr std::array<Language, builtin_language_count> all_languages = {
    Language::Json, Language::Text, Language::Bash, Language::C, Language::CSharp, Language::Cpp,
    Language::Css, Language::Ejs, Language::Elixir, Language::Erb, Language::Go, Language::Html,
    Language::Java, Language::JavaScript, Language::JsDoc, Language::Kotlin, Language::Lua, Language::Make,
    Language::Markdown, Language::MarkdownInline, Language::Php, Language::Python, Language::Ruby,
    Language::Rust, Language::Scala, Language::Sql, Language::Svelte, Language::Toml,
    Language::Tsx, Language::TypeScript, Language::Yaml, Language::Zig,
};

// Languages that JavaScript and TypeScript code may embed, one list for both configs. "graphql"
// has no built-in entry here, so looking it up in the registry finds something only after a caller
// has registered it.
const std::vector<std::string>& script_injection_languages() {
    static const std::vector<std::string> names = {"jsdoc", "json", "css", "html", "sql", "typescript",
                                                   "javascript", "tsx", "yaml", "graphql"};
    return names;
}

// TypeScript code gets the JavaScript captures followed by the TypeScript ones.
const std::string& typescript_highlights() {
    // Built on the first call and kept for the life of the program, so string views of the
    // returned text stay valid.
    static const std::string text = [] {
        std::string tsx(published("tree-sitter-typescript/queries/highlights.scm"));
        // Drops the first line when it starts with ";", as the joined text gets its own heading
        // below. If there is no newline, npos + 1 wraps to 0 and nothing is erased.
        if (tsx.rfind(";", 0) == 0) tsx.erase(0, tsx.find('\n') + 1);
        // The newline between the two parts matters: if the JavaScript text ended in a comment
        // without one, the first TypeScript line would become part of that comment.
        return "; Types\n" + std::string(published("tree-sitter-javascript/queries/highlights.scm")) + "\n" + tsx;
    }();
    return text;
}

// The published Zig text with the standard #match? where the pattern means the
// same in both regex dialects; the "//!" test stays as published.
const std::string& zig_highlights() {
    // Query::compile accepts #lua-match? but does not enforce it, whereas #match? is tested
    // against the node text. Without the swap the two patterns would apply whatever the text is.
    static const std::string text = [] {
        std::string zig(published("@tree-sitter-grammars/tree-sitter-zig/queries/highlights.scm"));
        // Each search string includes the capture name and the space after it, so #lua-match?
        // tests on other captures are left alone.
        const std::string from = "#lua-match? @type ", from2 = "#lua-match? @constant ";
        for (const auto& f : {from, from2}) {
            // Finds the first occurrence only. If the published text no longer holds the phrase,
            // it is used unchanged.
            auto at = zig.find(f);
            // 11 is the length of "#lua-match?", so the capture and the pattern behind it stay:
            // "#lua-match? @type " turns into "#match? @type ".
            if (at != std::string::npos) zig.replace(at, 11, "#match?");
        }
        return zig;
    }();
    return text;
}

}  // namespace

// The pointer carries no length; callers must stop after builtin_language_count elements. The
// array is static, so the pointer never dangles.
const Language* LanguageInfo::all() { return all_languages.data(); }

// Matches exactly, including case: "js" gives JavaScript, while "JS" gives no value. Callers with
// free-form input can run it through language_name first, which lowers it.
std::optional<Language> LanguageInfo::from_name(std::string_view name) {
    // Holds the canonical name of every built-in language besides the aliases, so whatever name()
    // returns maps back to the same enumerator. A new language needs its canonical name here too.
    static constexpr std::pair<std::string_view, Language> aliases[] = {
        {"json", Language::Json}, {"jsonc", Language::Json},
        {"text", Language::Text}, {"plain", Language::Text}, {"plaintext", Language::Text},
        {"bash", Language::Bash}, {"sh", Language::Bash},
        {"c", Language::C},
        {"csharp", Language::CSharp}, {"cs", Language::CSharp},
        {"cpp", Language::Cpp}, {"c++", Language::Cpp},
        {"css", Language::Css}, {"scss", Language::Css},
        {"ejs", Language::Ejs},
        {"elixir", Language::Elixir}, {"ex", Language::Elixir},
        {"erb", Language::Erb},
        {"go", Language::Go},
        {"html", Language::Html},
        {"java", Language::Java},
        {"javascript", Language::JavaScript}, {"js", Language::JavaScript},
        {"jsdoc", Language::JsDoc},
        {"kotlin", Language::Kotlin}, {"kt", Language::Kotlin}, {"kts", Language::Kotlin}, {"ktm", Language::Kotlin},
        {"lua", Language::Lua},
        {"make", Language::Make}, {"makefile", Language::Make},
        {"markdown", Language::Markdown}, {"md", Language::Markdown}, {"mdx", Language::Markdown},
        {"markdown_inline", Language::MarkdownInline}, {"markdown-inline", Language::MarkdownInline},
        {"php", Language::Php}, {"php3", Language::Php}, {"php4", Language::Php}, {"php5", Language::Php},
        {"phtml", Language::Php},
        {"python", Language::Python}, {"py", Language::Python},
        {"ruby", Language::Ruby}, {"rb", Language::Ruby},
        {"rust", Language::Rust}, {"rs", Language::Rust},
        {"scala", Language::Scala},
        {"sql", Language::Sql},
        {"svelte", Language::Svelte},
        {"toml", Language::Toml},
        {"tsx", Language::Tsx},
        {"typescript", Language::TypeScript}, {"ts", Language::TypeScript},
        {"yaml", Language::Yaml}, {"yml", Language::Yaml},
        {"zig", Language::Zig},
    };
    // No alias occurs twice, so the order of the rows does not affect the result.
    for (const auto& [alias, language] : aliases) {
        if (alias == name) return language;
    }
    // An unknown name is reported as no value rather than as Text, which lets the caller tell it
    // from a request for plain text.
    return std::nullopt;
}

// The canonical name doubles as the key under which LanguageRegistry stores the config. Changing a
// string here changes that key, and the injection lists in config(), which spell the names out,
// must follow.
std::string_view LanguageInfo::name(Language language) {
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when a language is added.
    switch (language) {
    case Language::Json: return "json";
    case Language::Text: return "text";
    case Language::Bash: return "bash";
    case Language::C: return "c";
    case Language::CSharp: return "csharp";
    case Language::Cpp: return "cpp";
    case Language::Css: return "css";
    case Language::Ejs: return "ejs";
    case Language::Elixir: return "elixir";
    case Language::Erb: return "erb";
    case Language::Go: return "go";
    case Language::Html: return "html";
    case Language::Java: return "java";
    case Language::JavaScript: return "javascript";
    case Language::JsDoc: return "jsdoc";
    case Language::Kotlin: return "kotlin";
    case Language::Lua: return "lua";
    case Language::Make: return "make";
    case Language::Markdown: return "markdown";
    case Language::MarkdownInline: return "markdown_inline";
    case Language::Php: return "php";
    case Language::Python: return "python";
    case Language::Ruby: return "ruby";
    case Language::Rust: return "rust";
    case Language::Scala: return "scala";
    case Language::Sql: return "sql";
    case Language::Svelte: return "svelte";
    case Language::Toml: return "toml";
    case Language::Tsx: return "tsx";
    case Language::TypeScript: return "typescript";
    case Language::Yaml: return "yaml";
    case Language::Zig: return "zig";
    }
    // Reached only by a value that is none of the enumerators above, such as one cast from an
    // integer.
    return "text";
}

// Builds a fresh config on each call; the registry calls it once per language and keeps the
// results. The three query texts have the same type, so swapping two of them still compiles: the
// order is highlights, injections, locals.
LanguageConfig LanguageInfo::config(Language language) {
    namespace q = highlighter::queries;
    // Stands for "no such query". LanguageConfig::make turns it into an empty shared string, so
    // the field still points at a string.
    const std::string_view none;
    // Takes the name from the language being configured, so a case cannot pair a grammar with
    // another language's name, and cases that share a body still get their own.
    auto make = [&](const TSLanguage* grammar, std::vector<std::string> injection_languages,
                    std::string_view highlights, std::string_view injections, std::string_view locals) {
        return LanguageConfig::make(name(language), grammar, std::move(injection_languages), highlights,
                                    injections, locals);
    };
    // Declared ahead of the switch because case labels may not jump past an initialised variable
    // in the same scope.
    const std::string_view ejs_highlights = published("tree-sitter-embedded-template/queries/highlights.scm");
    const std::string_view ejs_injections = published("tree-sitter-embedded-template/queries/injections-ejs.scm");
    switch (language) {
    // The braces give the local its own scope; without them the later case labels would jump past
    // its initialisation and the switch would not compile.
    case Language::Text: {
        // Plain text has no grammar, so make is bypassed and only the name is set. Code that takes
        // a config must allow for one without a language to parse with.
        LanguageConfig text;
        text.name = "text";
        return text;
    }
    case Language::Json: return make(tree_sitter_json(), {}, q::json_highlights, none, none);
    case Language::Bash:
        return make(tree_sitter_bash(), {}, published("tree-sitter-bash/queries/highlights.scm"), none, none);
    case Language::C: return make(tree_sitter_c(), {}, published("tree-sitter-c/queries/highlights.scm"), none, none);
    case Language::CSharp: return make(tree_sitter_c_sharp(), {}, none, none, none);
    case Language::Cpp:
        return make(tree_sitter_cpp(), {}, published("tree-sitter-cpp/queries/highlights.scm"), none, none);
    case Language::Css:
        return make(tree_sitter_css(), {}, published("tree-sitter-css/queries/highlights.scm"), none, none);
    case Language::Ejs:
    // Both template languages use one grammar and one highlight text; they differ in the name that
    // make fills in.
    case Language::Erb: return make(tree_sitter_embedded_template(), {}, ejs_highlights, ejs_injections, none);
    case Language::Elixir:
        return make(tree_sitter_elixir(), {}, published("tree-sitter-elixir/queries/highlights.scm"),
                    published("tree-sitter-elixir/queries/injections.scm"), none);
    case Language::Go: return make(tree_sitter_go(), {}, q::go_highlights, none, none);
    case Language::Html:
        // Injected languages are given by canonical name, the form the registry uses as keys.
        return make(tree_sitter_html(), {"javascript", "css"}, published("tree-sitter-html/queries/highlights.scm"),
                    published("tree-sitter-html/queries/injections.scm"), none);
    case Language::Java:
        return make(tree_sitter_java(), {}, published("tree-sitter-java/queries/highlights.scm"), none, none);
    case Language::JavaScript:
        // The shared list is copied here, because make takes its vector by value and moves from
        // that copy. The static list itself stays intact for the next call.
        return make(tree_sitter_javascript(), script_injection_languages(),
                    published("tree-sitter-javascript/queries/highlights.scm"), q::javascript_injections,
                    published("tree-sitter-javascript/queries/locals.scm"));
    case Language::JsDoc:
        return make(tree_sitter_jsdoc(), {}, published("tree-sitter-jsdoc/queries/highlights.scm"), none, none);
    case Language::Kotlin:
        return make(tree_sitter_kotlin(), {}, published("tree-sitter-kotlin/queries/highlights.scm"), none, none);
    case Language::Lua:
        return make(tree_sitter_lua(), {}, q::lua_highlights, q::lua_injections, q::lua_locals);
    case Language::Make:
        return make(tree_sitter_make(), {}, published("tree-sitter-make/queries/highlights.scm"), none, none);
    case Language::Markdown:
        // Markdown is parsed by two grammars: this one finds the blocks, and the text inside them
        // is left to "markdown_inline", which therefore has to be in this list. The name is
        // spelled with an underscore, as name() returns it.
        return make(tree_sitter_markdown(), {"markdown_inline", "html", "toml", "yaml"},
                    published("@tree-sitter-grammars/tree-sitter-markdown/tree-sitter-markdown/queries/highlights.scm"),
                    q::markdown_injections, none);
    case Language::MarkdownInline:
        return make(tree_sitter_markdown_inline(), {}, q::markdown_inline_highlights, none, none);
    case Language::Php:
        // PHP lists itself because injected content can be PHP again. As in the script list,
        // "graphql" has no built-in config behind it.
        return make(tree_sitter_php(), {"php", "html", "css", "javascript", "json", "jsdoc", "graphql"},
                    published("tree-sitter-php/queries/highlights.scm"), q::php_injections, none);
    case Language::Python:
        return make(tree_sitter_python(), {}, published("tree-sitter-python/queries/highlights.scm"), none, none);
    case Language::Ruby:
        return make(tree_sitter_ruby(), {}, published("tree-sitter-ruby/queries/highlights.scm"), none,
                    published("tree-sitter-ruby/queries/locals.scm"));
    case Language::Rust:
        // Rust injects into itself: macro bodies are bare token trees to the grammar, and the
        // published injections have them parsed again as Rust.
        return make(tree_sitter_rust(), {"rust"}, published("tree-sitter-rust/queries/highlights.scm"),
                    published("tree-sitter-rust/queries/injections.scm"), none);
    case Language::Scala:
        return make(tree_sitter_scala(), {}, published("tree-sitter-scala/queries/highlights.scm"), none,
                    published("tree-sitter-scala/queries/locals.scm"));
    case Language::Sql:
        return make(tree_sitter_sql(), {}, published("@derekstride/tree-sitter-sql/queries/highlights.scm"), none, none);
    case Language::Svelte:
        // All three query texts come from the built-in set rather than the published one, so
        // updating the published queries does not touch Svelte.
        return make(tree_sitter_svelte(), {"svelte", "html", "css", "typescript"}, q::svelte_highlights,
                    q::svelte_injections, q::svelte_locals);
    case Language::Toml:
        return make(tree_sitter_toml(), {}, published("@tree-sitter-grammars/tree-sitter-toml/queries/highlights.scm"),
                    none, none);
    case Language::Tsx:
        return make(tree_sitter_tsx(), {}, published("tree-sitter-typescript/queries/highlights.scm"), none,
                    published("tree-sitter-typescript/queries/locals.scm"));
    case Language::TypeScript:
        // TypeScript reuses the JavaScript injection query and list, so a change to either affects
        // both languages. The highlight view points into a static string, which outlives the copy
        // that make takes.
        return make(tree_sitter_typescript(), script_injection_languages(), typescript_highlights(),
                    q::javascript_injections, published("tree-sitter-typescript/queries/locals.scm"));
    case Language::Yaml:
        return make(tree_sitter_yaml(), {}, published("@tree-sitter-grammars/tree-sitter-yaml/queries/highlights.scm"),
                    none, none);
    // Highlights are the patched published text, while the injections come from the built-in set.
    case Language::Zig: return make(tree_sitter_zig(), {}, zig_highlights(), q::zig_injections, none);
    }
    // Reached only by a value outside the enumerators; it is treated like Text, in line with the
    // fallback in name().
    LanguageConfig text;
    text.name = "text";
    return text;
}

}  // namespace component

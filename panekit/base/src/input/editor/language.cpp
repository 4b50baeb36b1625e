/*
 * Resolves a language name to its configuration and to the syntax context at an offset. Settings
 * live in one cell per application, which counts readers and stops the program on conflicting
 * access. An `EditorLanguage` takes the provider from that cell, lets it normalise the name, and
 * prefers a configuration stored in the settings over the provider's own. Without a cell it falls
 * back to defaults and treats all text as code.
 */
#include "base/input/editor/language.hpp"

#include <cstdio>
#include <cstdlib>
#include <unicode/unistr.h>

#include "platform/app.hpp"

namespace input {

namespace {
[[noreturn]] void borrow_conflict(const char* what) {
    std::fprintf(stderr, "language settings already borrowed: %s\n", what);
    std::abort();
}
}  // namespace

// Lowercases the name with ICU, so that "Rust" and "rust" select the same language.
std::string LanguageProvider::language_name(std::string_view name) const {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), std::int32_t(name.size()))).toLower().toUTF8String(out);
    return out;
}

DefaultLanguages::DefaultLanguages()
    : config_(std::make_shared<const LanguageConfig>(LanguageConfig::make_default())) {}

LanguageSettings LanguageSettings::make_default() {
    return LanguageSettings{std::make_shared<const DefaultLanguages>(), {}};
}

// Reads may overlap one another, so they are counted. A write needs the cell to itself, which
// means that starting one from inside a read callback aborts.
void LanguageSettingsCell::begin_read() const {
    if (writing_) borrow_conflict("read while written");
    ++readers_;
}

void LanguageSettingsCell::begin_write() {
    if (writing_ || readers_ > 0) borrow_conflict("written while borrowed");
    writing_ = true;
}

// The first call creates the cell with default settings and later calls return the same one, so a
// change made through it reaches all its holders.
std::shared_ptr<LanguageSettingsCell> Languages::global(platform::App& cx) {
    if (!cx.has_global<Languages>()) {
        cx.set_global(Languages{std::make_shared<LanguageSettingsCell>(LanguageSettings::make_default())});
    }
    return cx.global<Languages>().cell;
}

void set_language_provider(std::shared_ptr<const LanguageProvider> provider, platform::App& cx) {
    Languages::global(cx)->write([&](LanguageSettings& s) { s.provider = std::move(provider); });
}

EditorLanguage::EditorLanguage(std::shared_ptr<LanguageSettingsCell> settings)
    : settings_(std::move(settings)), syntax_cache_(std::make_shared<std::optional<LanguageSyntax>>()) {}

std::string EditorLanguage::canonical_name_of(std::string_view name) const {
    if (!settings_) return DefaultLanguages().language_name(name);
    auto provider = settings_->read([](const LanguageSettings& s) { return s.provider; });
    return provider->language_name(name);
}

void EditorLanguage::set_name(std::string name) {
    name_ = std::move(name);
    // A new cache is allocated instead of emptying the old one, so another holder of the old
    // pointer keeps its content for the former name.
    syntax_cache_ = std::make_shared<std::optional<LanguageSyntax>>();
}

std::shared_ptr<const LanguageConfig> EditorLanguage::config() const {
    if (!settings_) {
        // Outside any application: the default configuration, built once and shared read-only.
        static const auto fallback = std::make_shared<const LanguageConfig>(LanguageConfig::make_default());
        return fallback;
    }
    // Holding a shared pointer keeps this provider alive even if the settings are given another
    // one.
    auto provider = settings_->read([](const LanguageSettings& s) { return s.provider; });
    std::string canonical = provider->language_name(name_);
    auto found = settings_->read([&](const LanguageSettings& s) -> std::shared_ptr<const LanguageConfig> {
        // Searched from the back, so the last matching entry wins. Both names are normalised
        // first, which lets an entry stored as "Rust" match "rust".
        for (auto it = s.configs.rbegin(); it != s.configs.rend(); ++it) {
            if (provider->language_name(it->first) == canonical) return it->second;
        }
        return nullptr;
    });
    return found ? found : provider->config(canonical);
}

SyntaxContext EditorLanguage::syntax_context_at(const Rope& text, std::size_t offset) const {
    if (!settings_) return SyntaxContext::Code;
    auto provider = settings_->read([](const LanguageSettings& s) { return s.provider; });
    auto& cache = *syntax_cache_;
    // The cache belongs to one provider object, so replacing the provider in the settings makes it
    // stale here on the next call. A change of name is handled by `set_name`.
    if (!cache || cache->provider != provider) {
        // A null result is stored as well, so a language without a context provider is not looked
        // up again on each call.
        cache = LanguageSyntax{provider, provider->syntax_context_provider(provider->language_name(name_))};
    }
    auto context_provider = cache->context_provider;
    return context_provider ? context_provider->context_at(text, offset) : SyntaxContext::Code;
}

}  // namespace input

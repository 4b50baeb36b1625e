/*
 * Keeps the table of language configs behind one mutex. The constructor fills it with every
 * built-in language, and later registrations add or replace entries. Lookups try the exact name
 * first and then the alias, and hand out copies, so a caller's config is unaffected by later
 * changes to the table.
 */
#include "component/highlighter/registry.hpp"

namespace highlighter {

// Copies the text, so the view need not outlive the call. Copies of a config then share one
// string.
SharedText shared_text(std::string_view text) { return std::make_shared<const std::string>(text); }

LanguageConfig LanguageConfig::make(std::string_view name, const TSLanguage* language,
                                    std::vector<std::string> injection_languages, std::string_view highlights,
                                    std::string_view injections, std::string_view locals) {
    LanguageConfig config;
    config.name = std::string(name);
    config.language = language;
    config.injection_languages = std::move(injection_languages);
    config.highlights = shared_text(highlights);
    config.injections = shared_text(injections);
    config.locals = shared_text(locals);
    return config;
}

}  // namespace highlighter

namespace component {

LanguageRegistry::LanguageRegistry() {
    const Language* all = LanguageInfo::all();
    for (std::size_t i = 0; i < builtin_language_count; ++i) {
        languages_.emplace(std::string(LanguageInfo::name(all[i])), LanguageInfo::config(all[i]));
    }
}

LanguageRegistry& LanguageRegistry::singleton() {
    static LanguageRegistry registry;  // built once, even with concurrent first callers
    return registry;
}

std::optional<highlighter::LanguageConfig> LanguageRegistry::language(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // The exact name goes first, so a config registered as "js" wins over the built-in alias,
    // which would lead to "javascript".
    auto found = languages_.find(std::string(name));
    if (found != languages_.end()) return found->second;
    auto member = LanguageInfo::from_name(name);
    if (!member) return std::nullopt;
    found = languages_.find(std::string(LanguageInfo::name(*member)));
    if (found == languages_.end()) return std::nullopt;
    return found->second;
}

void LanguageRegistry::register_language(std::string_view name, const highlighter::LanguageConfig& config) {
    std::lock_guard lock(mutex_);
    // Replaces an existing entry, built-in ones included.
    languages_.insert_or_assign(std::string(name), config);
}

bool LanguageRegistry::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Does not resolve aliases: unless registered, "js" is not contained although language("js")
    // finds a config.
    return languages_.count(std::string(name)) != 0;
}

std::vector<std::string> LanguageRegistry::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : languages_) names.push_back(entry.first);
    return names;
}

}  // namespace component

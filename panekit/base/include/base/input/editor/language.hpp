#pragma once
// The language a code editor edits: the app-wide provider that canonicalises
// names and supplies editing configurations and syntax contexts, with
// per-language overrides, and each editor's name and cached context provider.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/input/editor/providers.hpp"
#include "base/input/language_config.hpp"

namespace platform {
class App;
}

namespace input {

class LanguageProvider {
public:
    virtual ~LanguageProvider() = default;
    // Lower case by default.
    virtual std::string language_name(std::string_view name) const;
    virtual std::shared_ptr<const LanguageConfig> config(std::string_view canonical_name) const = 0;
    virtual std::shared_ptr<const SyntaxContextProvider> syntax_context_provider(std::string_view canonical_name) const {
        (void)canonical_name;
        return nullptr;
    }
};

// In force until a host installs its own: one default configuration for every language.
class DefaultLanguages final : public LanguageProvider {
public:
    DefaultLanguages();
    std::shared_ptr<const LanguageConfig> config(std::string_view) const override { return config_; }

private:
    std::shared_ptr<const LanguageConfig> config_;
};

struct LanguageSettings {
    std::shared_ptr<const LanguageProvider> provider;
    std::vector<std::pair<std::string, std::shared_ptr<const LanguageConfig>>> configs;  // later entries win
    static LanguageSettings make_default();
};

// One writer or many readers at a time; a conflicting borrow stops the program,
// since it means a provider re-entered the settings it is being asked from.
class LanguageSettingsCell {
public:
    explicit LanguageSettingsCell(LanguageSettings settings) : settings_(std::move(settings)) {}

    template <class F>
    auto read(F&& f) const {
        begin_read();
        struct End {
            const LanguageSettingsCell& c;
            ~End() { c.end_read(); }
        } end{*this};
        return f(static_cast<const LanguageSettings&>(settings_));
    }
    template <class F>
    auto write(F&& f) {
        begin_write();
        struct End {
            LanguageSettingsCell& c;
            ~End() { c.end_write(); }
        } end{*this};
        return f(settings_);
    }

private:
    void begin_read() const;
    void end_read() const { --readers_; }
    void begin_write();
    void end_write() { writing_ = false; }

    LanguageSettings settings_;
    mutable int readers_ = 0;
    bool writing_ = false;
};

// The application global that every code editor shares.
struct Languages {
    std::shared_ptr<LanguageSettingsCell> cell;
    // Creates the global with the default settings on first use.
    static std::shared_ptr<LanguageSettingsCell> global(platform::App& cx);
};

void set_language_provider(std::shared_ptr<const LanguageProvider> provider, platform::App& cx);

class EditorLanguage {
public:
    // Null settings: the default configuration and no syntax contexts.
    explicit EditorLanguage(std::shared_ptr<LanguageSettingsCell> settings);

    const std::string& name() const { return name_; }
    // The name as the provider in force canonicalises it.
    std::string canonical_name() const { return canonical_name_of(name_); }
    std::string canonical_name_of(std::string_view name) const;
    // Always starts a new syntax cache, also for the same name.
    void set_name(std::string name);
    // The configuration for this language: the latest override whose canonical
    // name matches, else the provider's.
    std::shared_ptr<const LanguageConfig> config() const;
    // Code when the language has no context provider.
    SyntaxContext syntax_context_at(const Rope& text, std::size_t offset) const;

private:
    struct LanguageSyntax {
        std::shared_ptr<const LanguageProvider> provider;
        std::shared_ptr<const SyntaxContextProvider> context_provider;
    };
    std::string name_;
    std::shared_ptr<LanguageSettingsCell> settings_;
    std::shared_ptr<std::optional<LanguageSyntax>> syntax_cache_;
};

}  // namespace input

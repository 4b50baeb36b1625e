/*
 * Builds the "AI" page: one group with the provider, the Ollama address and the model. Each row
 * hands `settings_field` a getter that reads `s.ai` and a setter that edits it in place. The model
 * names come from the caller, so nothing is looked up here.
 */
#include "settings_panel/pages.hpp"
#include "settings_panel/setting_fields.hpp"

namespace quorvel {

component::SettingPage ai_page(const std::vector<std::string>& models) {
    using component::SettingFieldType;
    using component::SettingItem;
    using settings::AppSettings;
    // Default-constructed, so the default given to the URL field is the one the settings type
    // itself declares.
    const settings::AiSettings defaults;
    // The list holds one choice, and unlike the two fields below, this one is given no default
    // value.
    SettingItem provider("Provider", settings_field<std::string>(
                                         SettingFieldType::Dropdown({{"ollama", "Ollama (local)"}}),
                                         [](const AppSettings& s) { return s.ai.provider; },
                                         [](AppSettings& s, std::string p) { s.ai.provider = std::move(p); }));
    SettingItem url("Ollama URL", settings_field<std::string>(
                                      SettingFieldType::Input(), [](const AppSettings& s) { return s.ai.ollama_url; },
                                      [](AppSettings& s, std::string u) { s.ai.ollama_url = std::move(u); })
                                      .default_value(std::string(defaults.ollama_url)));
    // Auto-detect goes in before the loop, so the dropdown has an entry even when `models` is
    // empty. A model's name serves as both stored value and label.
    DropdownChoices choices{{"", "(auto-detect)"}};
    for (const std::string& m : models) choices.emplace_back(m, m);
    SettingItem model("Model", settings_field<std::string>(
                                   SettingFieldType::Dropdown(std::move(choices)),
                                   [](const AppSettings& s) { return s.ai.ollama_model; },
                                   [](AppSettings& s, std::string m) { s.ai.ollama_model = std::move(m); })
                                   .default_value(std::string()));
    auto group = component::SettingGroup()
                     .title("Provider")
                     .item(std::move(provider).description(std::string("LLM backend to use for AI actions")))
                     .item(std::move(url).description(std::string("Base URL for the Ollama REST API")))
                     .item(std::move(model).description(
                         std::string("Ollama model (empty = auto-detect most recently updated)")));
    return component::SettingPage("AI")
        .icon(component::Icon().source(component::IconSource::Path("icons/sparkles.svg")))
        .group(std::move(group));
}

}  // namespace quorvel

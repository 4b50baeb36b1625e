// The gallery's framed inputs: a cleanable field, a masked field with its
// toggle, a number input, a text area and a Python code editor with find and
// replace and a small completion provider (Python's built-in names).

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "component/input/editor.hpp"
#include "component/input/input.hpp"
#include "component/input/number_input.hpp"
#include "component/input/overlay.hpp"
#include "component/input/search_panel.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "section.hpp"

namespace gallery {

namespace inputs {

using namespace platform;

using component::EditorState;
using component::SingleLineState;
using component::TextareaState;

// The text on one line of the state file.
std::string escaped(std::string text) {
    std::string out;
    // Each newline becomes the two characters backslash and n, so text of several lines still
    // fills one key=value line. Other characters, a backslash included, pass through unchanged.
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Completes the word before the cursor from a fixed list; every letter typed
// asks again.
class BuiltinNames final : public input::CompletionProvider {
public:
    input::ProviderTask<lsp::CompletionResponse> completions(const input::Rope& text, std::size_t offset,
                                                             const lsp::CompletionContext& context, Window&,
                                                             App&) override {
        // The prefix is the trigger character carried by the context; the text and the offset are
        // not consulted. With "r" the list is range, repr, return, reversed and round; with "pr"
        // it is print and property.
        std::string prefix = context.trigger_character.value_or("");
        (void)text, (void)offset;
        std::vector<lsp::CompletionItem> items;
        static const char* const names[] = {"print", "property", "range", "repr", "return", "reversed", "round"};
        for (const char* name : names) {
            // Without a trigger character nothing is offered, where an empty prefix would
            // otherwise match the whole list. The comparison is case-sensitive, so "P" finds no
            // name.
            if (prefix.empty() || !std::string_view(name).starts_with(prefix)) continue;
            lsp::CompletionItem item;
            item.label = name;
            item.detail = "builtin";
            item.documentation = std::string("The built-in `") + name + "`.";
            items.push_back(std::move(item));
        }
        // The answer is complete when the call returns, so it is wrapped as a finished task. No
        // match is still a success, with an empty list.
        return input::ready_task(platform::Result<lsp::CompletionResponse>(lsp::CompletionResponse(std::move(items))));
    }
    // Typed text asks for completions when it consists of ASCII letters and underscores: "re"
    // does, "x1" does not. The check for empty text is needed because all_of is true for an empty
    // range.
    bool is_completion_trigger(std::size_t, std::string_view typed, App&) override {
        return !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        });
    }
};

// Handles to the state behind the five fields. The section is built once for a window and kept by
// held_view, while render makes new elements over the same entities for each drawing, so text,
// focus and selection live here and not in the elements.
struct InputsSection {
    Entity<SingleLineState> name, secret, number;
    Entity<TextareaState> notes;
    Entity<EditorState> code;

    static InputsSection make(Window& window, App& app) {
        // Makes the state of a one-line field. The placeholder is this call's own copy, so the
        // inner function may move it away.
        auto single = [&](std::string placeholder) {
            return app.new_entity<SingleLineState>([&](SingleLineState::Cx& cx) {
                return SingleLineState::make(window, cx).with_placeholder(std::move(placeholder));
            });
        };
        // The values follow the order of the members. The last two handles start out empty and
        // must be assigned below before the section is returned, since render and report use both.
        InputsSection s{single("Your name"), single("Password"), single(""), {}, {}};
        s.secret.update(app, [](SingleLineState& st, SingleLineState::Cx& cx) {
            // The flag belongs to the state, so report can read the current masking back from the
            // same entity that the drawn field uses.
            st.configure().masked = true;
            st.set_value("hunter2", cx);
        });
        // A number input works on an ordinary one-line state, so its value is set, and later
        // reported, as text.
        s.number.update(app, [](SingleLineState& st, SingleLineState::Cx& cx) { st.set_value("3", cx); });
        s.notes = app.new_entity<TextareaState>([&](TextareaState::Cx& cx) {
            return TextareaState::make(window, cx).with_placeholder("Notes");
        });
        // The language, the search switch and the completion provider are set on the state before
        // it becomes an entity. The provider is held through a shared pointer, so it outlives this
        // function.
        s.code = app.new_entity<EditorState>([&](EditorState::Cx& cx) {
            EditorState e = EditorState::make(window, cx);
            e.set_language("python", cx);
            e.searchable = true;
            e.extras.lsp.completion_provider = std::make_shared<BuiltinNames>();
            return e;
        });
        s.code.update(app, [](EditorState& e, EditorState::Cx& cx) {
            // The sample ends with a newline, so code_text in the report shows two escaped
            // newlines, the second at the very end.
            e.set_value("def greet(name):\n    return f\"hello {name}\"\n", cx);
        });
        return s;
    }

    // Builds the column of labels and fields from the held entities and changes none of them.
    AnyElement render() const {
        auto label = [](const char* t) { return AnyElement(div().text_size(13).child(AnyElement(t))); };
        // The identifiers "name-field" and "secret-field" are the ones report looks up, so a
        // change here needs the same change there. The text area and the editor get no identifier
        // here and are found through their entity ids.
        return AnyElement(
            div().flex_col().gap(px(10)).w(px(460))
                .child(label("Name"))
                .child(component::Input(name).id("name-field").cleanable(true).into_element())
                .child(label("Password"))
                .child(component::Input(secret).id("secret-field").mask_toggle(true).into_element())
                .child(label("Count"))
                .child(div().w(px(180)).child(component::NumberInput(number).into_element()))
                .child(label("Notes"))
                .child(component::Textarea(notes).height(px(70)).into_element())
                .child(label("Code"))
                .child(component::Editor(code).height(px(90)).into_element()));
    }

    // Reads the state of the fields and the boxes in the window and returns one key=value line for
    // each fact. The order of the arguments must match the order of the placeholders in both
    // format strings.
    std::string report(Window& window, App& app) const {
        // Generic because the fields have three different state types. The first field that holds
        // the focus gives the name, and "none" is left when no field does.
        auto focused = [&](const auto& e) { return e.read(app).focus_handle.is_focused(window); };
        const char* which = focused(name)     ? "name"
                            : focused(secret) ? "secret"
                            : focused(number) ? "number"
                            : focused(notes)  ? "notes"
                            : focused(code)   ? "code"
                                              : "none";
        const auto& theme = component::Theme::global(app);
        std::string find = "none", find_focused = "none";
        // There may be no overlay host for the editor, in which case both values stay "none". The
        // label is taken only while a search session is open; the focus of the query field is
        // checked on its own.
        if (const auto* host = component::InputOverlayRegistry<input::EditorMode>::host_of(app, code.id())) {
            const auto& panel = host->search_panel.read(app);
            if (panel.session().open) find = panel.session().matcher.label();
            if (panel.query_input().read(app).focus_handle.is_focused(window)) find_focused = "query";
        }
        // Until the editor has a layout there is no cursor box to read, so the empty optional
        // makes box_text print "none".
        std::string lines = fmt::format(
            "find_label={}\nfind_focused={}\nsearch_panel={}\ncompletion_menu={}\ncode_text={}\ncode_cursor={}\n", find,
            find_focused, box_text(window.bounds_of("search-panel")), box_text(window.bounds_of("completion-menu")),
            escaped(code.read(app).core().text.to_string()),
            box_text(code.read(app).view.last_layout ? code.read(app).view.last_layout->cursor_bounds : std::nullopt));
        // The boxes of the text area and the editor are looked up under "input" joined with the
        // number of their entity. For the secret field the report gives the box and the masking,
        // not the text.
        return lines + fmt::format(
            "input_focused={}\nname_text={}\nname_field={}\nclean={}\nsecret_field={}\nsecret_masked={}\n"
            "toggle_mask={}\nnumber_text={}\nincrement={}\nnotes_field={}\ncode_field={}\ncode_text_lines={}\n"
            "ring={}\ninput_selection={}\nname_selection={}-{}\ninput_menu={}\n",
            which, name.read(app).core().text.to_string(), box_text(window.bounds_of("name-field")),
            box_text(window.bounds_of("clean")), box_text(window.bounds_of("secret-field")),
            secret.read(app).core().masked ? 1 : 0, box_text(window.bounds_of("toggle-mask")),
            number.read(app).core().text.to_string(), box_text(window.bounds_of("increment")),
            box_text(window.bounds_of(ElementId("input", static_cast<std::size_t>(notes.id().value)))),
            box_text(window.bounds_of(ElementId("input", static_cast<std::size_t>(code.id().value)))),
            code.read(app).core().text.line_count(), hex_text(theme.colors.ring),
            name.read(app).core().selections.active().is_empty() ? "empty" : "some",
            name.read(app).core().selections.active().start, name.read(app).core().selections.active().end,
            box_text(window.bounds_of("popup-menu")));
    }
};

// The first call in a window builds the section and later calls return the same entity, because
// the key stays the same. The key must differ from those of other sections.
Entity<InputsSection> section_of(Window& window, App& app) {
    return held_view<InputsSection>(window, app, "gallery-inputs-section", [&](Context<InputsSection>& cx) {
        return InputsSection::make(window, cx.app());
    });
}

}  // namespace inputs

Section inputs_section() {
    using namespace inputs;
    // Neither function captures anything. Both fetch the entity through section_of, so the report
    // describes the very state that was drawn, and each window has its own.
    return Section{"Inputs",
                   [](Window& window, App& app) { return section_of(window, app).read(app).render(); },
                   [](Window& window, App& app) { return section_of(window, app).read(app).report(window, app); }};
}

}  // namespace gallery

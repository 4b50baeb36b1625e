#pragma once
// An Org editor in a headless window on the deterministic executor, with HOME
// in a fresh temporary folder (settings, state and notes live there) and the
// "org" language registered.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "org_core/settings.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/test_app.hpp"

class EditorTest : public ::testing::Test {
protected:
    using OrgEditor = org_editor::OrgEditor;
    using Input = OrgEditor::Input;
    using Path = platform::fs::Path;

    void SetUp() override {
        if (const char* old = std::getenv("HOME")) saved_home_ = old;
        auto dir = platform::fs::TempDir::create("org-editor-home");
        ASSERT_TRUE(dir.ok()) << dir.error().full_message();
        home_.emplace(std::move(dir).value());
        ::setenv("HOME", home_->path().c_str(), 1);
        // As at start-up: the configuration folder with its default settings.
        (void)settings::AppSettings::write_defaults_if_missing();
        org_highlight::register_language();
        // Tests of the view set `draw_editor` and draw the window; the others never draw it.
        window = t.open_window([this](platform::Window& w, platform::App& a) -> platform::AnyElement {
            if (draw) return draw(w, a);
            // Beside the editor, a focusable panel of another kind.
            if (draw_editor && editor)
                return platform::div()
                    .child(platform::div().track_focus(other_panel).size(platform::px(10)))
                    .child(platform::view(*editor));
            return platform::div();
        });
        other_panel = window->focus_handle();
        editor = t.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
        render();
    }
    void TearDown() override {
        editor.reset();
        window.reset();
        if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
        else ::unsetenv("HOME");
    }

    const Path& home() const { return home_->path(); }
    Path note(const std::string& name, std::string_view text) const {
        Path path = home() / name;
        EXPECT_TRUE(platform::fs::write_atomic(path, text).ok());
        return path;
    }
    static std::optional<std::string> on_disk(const Path& path) {
        auto text = platform::fs::read_bytes(path);
        if (!text.ok()) return std::nullopt;
        return std::move(text).value();
    }
    void write_settings(std::string_view json) const {
        const Path dir = home() / ".config" / "quorvel";
        ASSERT_TRUE(platform::fs::create_dir_all(dir).ok());
        ASSERT_TRUE(platform::fs::write_atomic(dir / "settings.json", json).ok());
    }
    // Moves a file's modification time by `seconds` from now.
    static void touch(const Path& path, int seconds) {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }

    // What the editor's view does on every frame: the input's render step.
    void render() {
        input().update(t.app, [](Input& s, Input::Cx& cx) {
            s.render_step(cx);
            cx.notify();
        });
        t.run_until_parked();
    }

    template <class F>
    auto with_editor(F&& f) {
        return editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { return f(e, cx); });
    }
    platform::Result<void> open(const Path& path) {
        auto result = with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.open_file(path, *window, cx); });
        t.run_until_parked();
        return result;
    }
    platform::Result<void> save() {
        auto result = with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.save(cx); });
        t.run_until_parked();
        return result;
    }
    // Typing at the end of the text through the input's editing path: one change event per call.
    void type(std::string_view text) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                c.set_selected_range(input::ByteRange{c.text.len(), c.text.len()});
                c.replace_text_in_range(std::nullopt, text);
            });
        });
        t.run_until_parked();
    }
    void undo() {
        input().update(t.app, [&](Input& s, Input::Cx& cx) { s.edit(cx, [&](input::InputCore& c) { c.undo(); }); });
        t.run_until_parked();
    }
    void select(std::size_t anchor, std::size_t head) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) { c.set_selected_range(input::ByteRange{anchor, head}); });
        });
    }

    const platform::Entity<Input>& input() { return editor->read(t.app).input(); }
    const Input& input_state() { return input().read(t.app); }
    std::string text() { return editor->read(t.app).current_text(t.app); }
    std::size_t cursor() { return editor->read(t.app).cursor_offset(t.app); }
    std::size_t undo_depth() { return input_state().core().undo_manager.undo_stack().size(); }
    const document::OrgDocument& doc() { return editor->read(t.app).document(); }
    bool folded_at(std::size_t line) { return input_state().view.map().fold_map().is_folded_at(line); }

    platform::TestApp t;
    bool draw_editor = false;
    // What a view test draws instead, around the editor (the kit's root, say).
    std::function<platform::AnyElement(platform::Window&, platform::App&)> draw;
    platform::FocusHandle other_panel;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<OrgEditor>> editor;

private:
    std::optional<std::string> saved_home_;
    std::optional<platform::fs::TempDir> home_;
};

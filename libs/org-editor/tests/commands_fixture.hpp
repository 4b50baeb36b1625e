#pragma once
// The editor fixture for commands: a note opened from disk and painted once,
// so the input has its fold candidates and an empty undo history; animations
// off unless a test turns them on, so folds close at once.

#include <string>
#include <string_view>
#include <vector>

#include "editor_fixture.hpp"
#include "org_editor/action_handlers.hpp"

class CommandsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_animations_value(false, cx); });
    }

    // `content` as the note `name` in the home folder (a fresh name by default,
    // so no remembered view of an earlier case comes back), opened with the cursor at `at`.
    Path load(std::string_view content, std::size_t at = 0, const std::string& name = "") {
        const Path path = note(name.empty() ? "note" + std::to_string(++loads_) + ".org" : name, content);
        EXPECT_TRUE(open(path).ok());
        render();
        select(at, at);
        return path;
    }
    // The offset of the `nth` occurrence of `needle` in the editor's text.
    std::size_t at(std::string_view needle, std::size_t nth = 0) {
        const std::string current = text();
        std::size_t found = current.find(needle);
        while (nth-- > 0 && found != std::string::npos) found = current.find(needle, found + 1);
        EXPECT_NE(found, std::string::npos) << needle;
        return found;
    }
    void run(org_editor::ActionHandler handler) {
        with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { handler(e, *window, cx); });
        t.run_until_parked();
    }
    void fold(std::size_t line) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.view.map().set_folded(line, true);
            cx.notify();
        });
    }
    std::vector<input::FoldRange> folds() { return input_state().view.map().save_folds(); }
    // The offsets of the marks, oldest first.
    std::vector<std::size_t> marks() {
        std::vector<std::size_t> out;
        for (const auto& m : editor->read(t.app).mark_ring()) out.push_back(m.offset);
        return out;
    }

private:
    std::size_t loads_ = 0;
};

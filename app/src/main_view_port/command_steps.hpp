#pragma once
// The small steps the file, sidebar and export commands share: telling the
// user, asking a yes/no question, reaching the main view again from a
// callback that holds it weakly. UI thread only.
#include <functional>
#include <string>
#include <string_view>

#include "main_view_port/main_view_port.hpp"
#include "platform/log.hpp"

namespace quorvel {

inline constexpr const char* command_log_target = "quorvel";

// Shows a transient message in the view's minibuffer.
void say(const MainViewPort& view, std::string text, platform::App& app);

// Shows work in progress ("Exporting PDF…") until `end_status`; messages,
// prompts and key presses meanwhile do not end it.
void say_status(const MainViewPort& view, std::string text, platform::App& app);
void end_status(const MainViewPort& view, platform::App& app);

// Logs the line at error level and shows the same text.
void report_failure(const MainViewPort& view, const std::string& text, platform::App& app);

// A text prompt answered with the text as typed.
void ask_text(const MainViewPort& view, std::string label, std::string initial, PromptCallback answer,
              platform::Window& window, platform::App& app);

// A single-key question that any key answers (escape and C-g cancel it silently).
void ask_key(const MainViewPort& view, std::string label, PromptCallback answer, platform::Window& window,
             platform::App& app);

// "y", with or without shift.
bool is_yes(std::string_view key);

// Runs `f(MainViewPort&, Window&, Cx&)` if the view and the window still exist.
using ViewStep = std::function<void(MainViewPort& view, platform::Window& window, ViewContext& cx)>;
void with_view(const WeakView& weak, platform::Window& window, platform::App& app,
               const ViewStep& step);

// Where a path typed in the minibuffer starts: the open document's folder,
// else the working folder, in the "~" form and ending with "/".
std::string typed_path_start(const MainViewPort& view, const platform::App& app);

// Refreshes the sidebar's listing.
void refresh_sidebar(const MainViewPort& view, platform::App& app);

}  // namespace quorvel

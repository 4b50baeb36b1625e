#pragma once
// A report of what the main window shows, for end-to-end tests only. When the
// environment variable QUORVEL_TEST_REPORT names a file, the file is rewritten
// (atomically) after a frame that changed its content: at once after a quiet
// spell, at most every 50 ms, and while frames keep coming every 250 ms and
// 80 ms after the last of them: `key=value` lines
// with the window's screen bounds ("window=x,y,w,h"), the bounds of named
// elements in window coordinates ("editor=…", "menu_bar=…", "menu.File=…"),
// the open menu and the document's path. Every bounds value is in the
// screen's pixels, whatever the display scale ("scale=2" says it), so a test
// adds the window's origin and an element's bounds to point at the element.
// Unset, nothing is registered and the program behaves exactly as without it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/element.hpp"
#include "platform/window.hpp"

namespace quorvel {

// "x,y,w,h" in whole screen pixels, the form of every bounds value of the
// report: `b` is in the logical pixels of `window`, scaled by its scale factor.
std::string bounds_text(platform::Bounds b, const platform::Window& window);

class TestReport : public std::enable_shared_from_this<TestReport> {
public:
    // The report named by QUORVEL_TEST_REPORT, or none.
    static std::shared_ptr<TestReport> from_environment();
    explicit TestReport(std::string path) : path_(std::move(path)) {}

    // Values that are not element bounds, read at each frame.
    std::function<std::map<std::string, std::string>(platform::App&)> extra;
    // Element ids whose last drawn bounds are reported, under the same key.
    std::vector<std::string> element_ids;
    // The window reported on; every probe, in whichever window it is drawn,
    // writes the report of this one. Unset: the window the probe is drawn in.
    std::optional<platform::WindowId> window;
    // Further values by name, such as those of another window, read at each
    // write; setting a name again replaces its section.
    void set_section(const std::string& name, std::function<std::map<std::string, std::string>(platform::App&)> f) {
        sections_[name] = std::move(f);
    }

    // An invisible element that, once the frame is drawn, writes the report.
    platform::AnyElement probe();
    // Writes when the text differs from the last one written.
    void write(platform::Window& window, platform::App& app);

private:
    // When the pending write is due, after the frames drawn so far.
    platform::Instant due() const;
    void schedule(platform::App& app, platform::WindowId target);

    std::string path_;
    std::string written_;
    std::optional<platform::Instant> written_at_;
    std::optional<platform::Instant> last_frame_at_;  // when the probe was last drawn
    bool in_burst_ = false;  // the pending write's first frame came less than a quiet spell after another
    std::map<std::string, std::function<std::map<std::string, std::string>(platform::App&)>> sections_;
    bool scheduled_ = false;
};

// The main window's report, which the other windows' reports join; set when
// the main window opens, null unless the test hook is on.
struct MainReportGlobal {
    std::shared_ptr<TestReport> report;
};

}  // namespace quorvel

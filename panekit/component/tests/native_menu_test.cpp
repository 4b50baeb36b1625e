/*
 * Drives native menus through a test window and checks which edit actions reach the focused
 * element, where the focus ends up and whether the root's fallback overlay still holds a menu. The
 * fixture sets up the application, opens a window and then focuses an editor whose counters record
 * the dispatched actions. A menu is requested from inside an entity update and opens once that
 * update has ended and the pending work has run. The icon tests need no window: they hand sources
 * and bytes straight to the resolver and the SVG check and compare the detected format.
 */
#include "component/init.hpp"
#include "component/native_menu/icon_image.hpp"
#include "component/native_menu/native_menu.hpp"
#include "component/root.hpp"
#include "base/input/actions.hpp"
#include "platform/div.hpp"
#include "platform/scene.hpp"
#include "platform/services.hpp"
#include "platform/test_app.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace native_menu_test {

using component::NativeMenu;

namespace {

// A view with one focusable element that counts the edit actions it gets.
struct Editor {
    // Tracked by the element that render() builds; the fixture focuses it, and tests ask it
    // whether a closed menu gave the focus back.
    platform::FocusHandle focus;
    int copies = 0, cuts = 0, select_alls = 0;

    platform::AnyElement render(platform::Window&, platform::Context<Editor>& cx) {
        // Weak, so that the handlers stored in the element tree do not keep alive the view that
        // built them.
        auto weak = cx.weak_entity();
        // Turns a counter into a handler: count(&Editor::cuts) gives a callable that adds one to
        // cuts. Its generic first parameter lets the same lambda serve Copy, Cut and SelectAll.
        auto count = [weak](int Editor::*field) {
            return [weak, field](const auto&, platform::Window&, platform::App& app) {
                (void)weak.update(app, [&](Editor& e, platform::Context<Editor>&) { ++(e.*field); });
            };
        };
        // The handlers sit on the element that tracks the focus, so a count rises when an action
        // is dispatched to that element.
        return platform::AnyElement(platform::div()
                                        .size_full()
                                        .child(platform::AnyElement(platform::div()
                                                                        .id("editor")
                                                                        .h(platform::px(40))
                                                                        .key_context("Editor")
                                                                        .track_focus(focus)
                                                                        .on_action<input::Copy>(count(&Editor::copies))
                                                                        .on_action<input::Cut>(count(&Editor::cuts))
                                                                        .on_action<input::SelectAll>(
                                                                            count(&Editor::select_alls)))));
    }
};

// Members are destroyed in reverse order, so the window and the editor handle go before the
// application they were made from. Keep `t` first.
struct Fixture {
    platform::TestApp t;
    platform::Entity<Editor> editor;
    std::unique_ptr<platform::Window> window;

    // With with_root false the editor becomes the window's own view, which leaves no Root and so
    // no overlay that could hold a menu.
    explicit Fixture(bool with_root = true) {
        component::init(t.app);
        editor = t.app.new_entity<Editor>([](platform::Context<Editor>& cx) { return Editor{platform::FocusHandle(cx.app())}; });
        if (with_root) window = t.open_window(component::Root::window_root(editor));
        else window = t.open_window(editor);
        // Pending work runs before the focus is set and again after it, so a test starts from a
        // settled window with the editor focused.
        t.run_until_parked();
        window->focus(editor.read(t.app).focus);
        t.run_until_parked();
    }
    const Editor& ed() { return editor.read(t.app); }
    // Tests the result of of_window() before reading through it, so a window without a Root
    // answers false. show() calls this for such windows too.
    bool overlay_holds_menu() {
        auto root = component::Root::of_window(*window, t.app);
        return root && root->read(t.app).fallback_menu_overlay().read(t.app).has_menu();
    }
    // Shows `menu` from inside an update, as an event handler would.
    void show(NativeMenu menu, platform::Point at = {100, 100}) {
        editor.update(t.app, [&](Editor&, platform::Context<Editor>& cx) {
            native_menu::show(std::move(menu), nullptr, *window, cx.app(), at);
            EXPECT_FALSE(overlay_holds_menu());  // nothing opens before the event is done
        });
        // The menu opens here, after the update has returned. Checks made before this point would
        // still find no menu.
        t.run_until_parked();
    }
};

// Rows by index: 0 Cut (disabled), 1 Copy, 2 the separator, 3 Select All. The key sequences in the
// tests count on this order.
NativeMenu edit_menu() {
    return NativeMenu()
        .menu_with("Cut", true, false, std::nullopt, std::make_unique<input::Cut>())
        .menu_with("Copy", false, false, std::nullopt, std::make_unique<input::Copy>())
        .separator()
        .menu_with("Select All", false, false, std::nullopt, std::make_unique<input::SelectAll>());
}

}  // namespace

TEST(NativeMenu, ChosenItemActsOnTheFocusedElement) {
    Fixture f;
    f.show(edit_menu());
    ASSERT_TRUE(f.overlay_holds_menu());
    ASSERT_TRUE(f.window->bounds_of("popup-menu"));
    EXPECT_EQ(f.window->bounds_of("popup-menu")->origin, (platform::Point{100, 100}));
    // The open menu holds the focus, so the action chosen below reaches the editor even though the
    // editor is not focused when Enter is pressed.
    EXPECT_FALSE(f.ed().focus.is_focused(*f.window));
    f.window->simulate_keystrokes("down enter");  // row 0 is Cut, disabled: nothing happens
    EXPECT_EQ(f.ed().cuts, 0);
    EXPECT_TRUE(f.overlay_holds_menu());
    // The refused Enter left the selection on row 0, so one more Down is enough to reach Copy in
    // row 1.
    f.window->simulate_keystrokes("down enter");
    EXPECT_EQ(f.ed().copies, 1);
    EXPECT_FALSE(f.overlay_holds_menu());
    EXPECT_FALSE(f.window->bounds_of("popup-menu"));
    EXPECT_TRUE(f.ed().focus.is_focused(*f.window));
}

TEST(NativeMenu, EscapeDeliversNothingAndGivesTheFocusBack) {
    Fixture f;
    f.show(edit_menu());
    // The first Down selects Cut and the second Copy, so Escape is pressed while an enabled row is
    // selected and could have been confirmed.
    f.window->simulate_keystrokes("down down escape");
    // The counters start at 0 and are only ever raised, so a zero sum means that none of the three
    // actions arrived.
    EXPECT_EQ(f.ed().copies + f.ed().cuts + f.ed().select_alls, 0);
    EXPECT_FALSE(f.overlay_holds_menu());
    EXPECT_TRUE(f.ed().focus.is_focused(*f.window));
}

TEST(NativeMenu, ASubmenuItemDispatchesToo) {
    Fixture f;
    f.show(NativeMenu().submenu(
        "Edit", false, NativeMenu().menu_with("Select All", false, false, std::nullopt, std::make_unique<input::SelectAll>())));
    // Down selects the Edit row, Right moves into its submenu and selects the first row there, and
    // Enter confirms that row.
    f.window->simulate_keystrokes("down right enter");
    EXPECT_EQ(f.ed().select_alls, 1);
    EXPECT_FALSE(f.overlay_holds_menu());
    EXPECT_TRUE(f.ed().focus.is_focused(*f.window));
}

TEST(NativeMenu, SeparatorsStayAsGivenAndIconsAreDrawnFromTheirBytes) {
    Fixture f;
    // PopupMenu::separator() drops a leading or a doubled separator, but a native menu must keep
    // them. The rows here are 0 separator, 1 Copy, 2 and 3 separators, 4 Odd, which is why the
    // last loop runs over 0 to 4.
    f.show(NativeMenu()
               .separator()
               .menu_with("Copy", false, true, component::Icon::build(component::IconName::Copy),
                          std::make_unique<input::Copy>())
               .separator()
               .separator()
               .menu_with("Odd", false, false, component::Icon().source(component::IconSource::Path("icons/none.png")),
                          std::make_unique<input::Cut>()));
    int data_icons = 0;
    // An icon drawn from bytes has an empty path and its markup in data, which tells it apart from
    // icons drawn by asset path.
    for (const auto* svg : f.window->scene().all<platform::SvgPrimitive>())
        if (svg->path.empty() && svg->data.find("<svg") != std::string::npos) ++data_icons;
    EXPECT_EQ(data_icons, 1);  // the copy icon; the missing image gives none
    // Separators first and doubled are rows too.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(f.window->bounds_of(platform::ElementId(i))) << i;
}

TEST(NativeMenu, AWindowWithoutARootOpensNothing) {
    Fixture f(false);
    f.show(edit_menu());
    EXPECT_FALSE(f.window->bounds_of("popup-menu"));
    // The focus stays where the fixture put it, since no menu opened to take it.
    EXPECT_TRUE(f.ed().focus.is_focused(*f.window));
}

namespace {

// Owns a fresh directory and deletes it with its contents at the end of the scope. Do not copy it:
// the copy's destructor would delete the same directory.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp() replaces the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/quorvel-icon-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps the bytes as given.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
};

}  // namespace

TEST(NativeMenuIcons, FormatsFromExtensionsAndBytes) {
    using native_menu::ImageFormat;
    TempDir dir;
    const std::string fifo = (dir.path / "pipe.svg").string();
    // Nobody writes to this pipe, so a plain blocking open for reading would hang. The resolver
    // has to turn it down without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 2 × 1,048,576 spaces plus 11 bytes of tags make 2,097,163 bytes. Name and content are those
    // of an SVG, which leaves the size as the reason for refusing it.
    const std::string huge = dir.write("huge.svg", "<svg>" + std::string(2u << 20, ' ') + "</svg>");
    const std::string small = dir.write("small.svg", "<svg/>");
    const std::string extensionless = dir.write("picture", "GIF89a......");

    // Ends inside the two bytes of "é": the first 256 bytes are not whole text.
    std::string cut = "<svg " + std::string(250, 'a') + "\xC3\xA9";
    // 5 + 250 + 2 = 257, so byte 256 is \xC3 and its second half \xA9 falls just outside the first
    // 256 bytes.
    ASSERT_EQ(cut.size(), 257u);
    const std::string png("\x89PNG\r\n\x1A\n....", 12);
    const std::string bom_svg = "\xEF\xBB\xBF<svg/>";
    // The four bytes after RIFF are the container's size field; the format name WEBP follows at
    // offset 8.
    const std::string webp = std::string("RIFF") + "abcd" + "WEBPVP8 ";

    // The assets keep views of these bytes, which outlive the lookups.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"icons/copy.SVG", "<svg/>"}, {"icons/app.icns", "<svg/>"}, {"icons/xml", "<?xml version=\"1.0\"?><svg/>"},
        {"icons/p7", "P7 332\n"},     {"icons/bm", "BM"},            {"icons/cut", cut},
        {"icons/png", png},           {"icons/bom", bom_svg},       {"icons/webp", webp},
    };
    platform::EmbeddedAssets assets;
    // The pairs must be bound by reference: a copy would die with its iteration and leave the
    // assets viewing freed bytes.
    for (const auto& [name, bytes] : stored) assets.add(name, bytes);

    struct Case {
        std::string name;
        component::IconSource source;
        std::optional<ImageFormat> format;
    };
    // app.icns holds SVG text and still gives nothing, so an unlisted extension is not rescued by
    // the content. Names without an extension are judged by their bytes instead. Relative names
    // are looked up in the assets, the absolute ones on disk.
    const Case cases[] = {
        {"svg text", component::IconSource::Data("<svg/>"), ImageFormat::Svg},
        {"upper-case extension", component::IconSource::Path("icons/copy.SVG"), ImageFormat::Svg},
        {"extension not in the table", component::IconSource::Path("icons/app.icns"), std::nullopt},
        {"extensionless <?xml", component::IconSource::Path("icons/xml"), ImageFormat::Svg},
        {"extensionless P7", component::IconSource::Path("icons/p7"), std::nullopt},
        {"exactly BM", component::IconSource::Path("icons/bm"), ImageFormat::Bmp},
        {"256 bytes ending inside a character", component::IconSource::Path("icons/cut"), std::nullopt},
        {"png signature", component::IconSource::Path("icons/png"), ImageFormat::Png},
        {"byte-order mark before <svg", component::IconSource::Path("icons/bom"), ImageFormat::Svg},
        {"webp", component::IconSource::Path("icons/webp"), ImageFormat::Webp},
        {"missing asset", component::IconSource::Path("icons/none.svg"), std::nullopt},
        {"empty path", component::IconSource::Path(""), std::nullopt},
        {"small file", component::IconSource::Path(small), ImageFormat::Svg},
        {"extensionless file", component::IconSource::Path(extensionless), ImageFormat::Gif},
        {"missing file", component::IconSource::Path((dir.path / "gone.svg").string()), std::nullopt},
        {"a FIFO", component::IconSource::Path(fifo), std::nullopt},
        {"a 2 MiB file", component::IconSource::Path(huge), std::nullopt},
        {"a folder", component::IconSource::Path(dir.path.string() + "/"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        auto image = native_menu::resolve_icon_image(component::Icon().source(c.source), assets);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // nothing waits on a reader
        // Fatal, because the comparison below dereferences c.format whenever an image came back.
        ASSERT_EQ(image.has_value(), c.format.has_value());
        if (image) {
            EXPECT_EQ(image->format, *c.format);
            EXPECT_FALSE(image->bytes->empty());
        }
    }
}

// The check is a case-sensitive match on the start of the text, after leading white space. "<svg"
// alone is enough and "<?xml" passes with no svg element behind it, while "<?xm" is one character
// short.
TEST(NativeMenuIcons, SvgBytes) {
    struct Case {
        std::string bytes;
        bool svg;
    };
    const Case cases[] = {
        {"<svg", true},
        {" \n\t<svg width='1'/>", true},
        {"\u00a0\u2003<svg/>", true},  // Unicode spaces count
        {"<?xml version='1.0'?>", true},
        {"<?xm", false},
        {"<sv", false},
        {"<SVG/>", false},
        {"<html>", false},
        {"\xff<svg/>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(native_menu::is_svg_bytes(c.bytes), c.svg);
    }
}

}  // namespace native_menu_test

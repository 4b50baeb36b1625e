/*
 * Collects the key combinations that GNOME and KDE Plasma take by default, as DesktopGrab records
 * holding the modifiers and one key. The GNOME ones are read from the schema XML files in a
 * folder: key-binding schemas are picked by id, their default values are split into quoted
 * accelerators, and each accelerator is parsed. The Plasma ones come from a table in the code and
 * go through a second parser, since the two desktops write shortcuts differently. Both parsers end
 * in the same key-name translation, so records from either source can be compared by modifiers and
 * key.
 */
#include "test_support/desktop_key_grabs.hpp"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace test_support {

namespace {

std::string grab_text_lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A key name of GTK (an X keysym name) or KDE in the keymap's names.
std::string key_name(std::string_view name) {
    // Several spellings lead to one name: "Page_Up", "Prior" and "PgUp" become "pageup". The
    // lookup uses lower-cased text, so a new entry needs a lower-case left side or it will never
    // match.
    static const std::map<std::string, std::string, std::less<>> names{
        {"page_up", "pageup"},   {"page_down", "pagedown"}, {"pgup", "pageup"},     {"pgdown", "pagedown"},
        {"prior", "pageup"},     {"next", "pagedown"},      {"return", "enter"},    {"esc", "escape"},
        {"del", "delete"},       {"ins", "insert"},         {"above_tab", "`"},     {"grave", "`"},
        {"equal", "="},          {"minus", "-"},            {"plus", "+"},          {"comma", ","},
        {"period", "."},         {"slash", "/"},            {"backslash", "\\"},    {"bracketleft", "["},
        {"bracketright", "]"},   {"semicolon", ";"},        {"apostrophe", "'"},    {"kp_add", "+"},
        {"kp_subtract", "-"},
    };
    std::string l = grab_text_lower(name);
    if (auto it = names.find(l); it != names.end()) return it->second;
    return l;  // "left", "tab", "space", "f10", "print", "xf86audiomute", "s"
}

// The quoted strings of a GVariant text: "['<Super>a', '']", "'<Alt>F4'", "[\"<Super>F10\"]".
std::vector<std::string> quoted_strings(std::string_view text) {
    // Takes the text from an opening quote of either kind to the next quote of the same kind.
    // "['<Super>a', '']" gives "<Super>a" and an empty string; text without quotes, such as "@as
    // []", gives an empty list.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char q = text[i];
        if (q != '\'' && q != '"') continue;
        std::size_t end = text.find(q, i + 1);
        if (end == std::string_view::npos) break;
        out.emplace_back(text.substr(i + 1, end - i - 1));
        // Continue after the closing quote; otherwise it would count as the opening of the next
        // string and the separators would come out as accelerators.
        i = end;
    }
    return out;
}

// The match is case-sensitive: "org.gnome.desktop.wm.keybindings" passes by its ending,
// "org.gnome.settings-daemon.plugins.media-keys" by containing "media-keys".
bool is_key_binding_schema(std::string_view id) {
    return id.ends_with("keybindings") || id.find("media-keys") != std::string_view::npos;
}

// Cuts the text at each separating "+": the pieces before the last are modifiers, the last is the
// key. "Meta+Ctrl+Esc" sets super and control and gives the key "escape". An unknown modifier word
// is skipped without an error.
DesktopGrab parse_kde(std::string origin, std::string_view text) {
    DesktopGrab g;
    g.origin = std::move(origin);
    g.written = std::string(text);
    std::size_t start = 0;
    for (;;) {
        // A "+" right after a separating one is the plus key.
        std::size_t plus = text.find('+', start == 0 ? 0 : start);
        // In "Meta++" the second piece starts at 5 and the next "+" is also at 5, so the search
        // result is dropped and the rest, "+", becomes the key. Without this the piece would be
        // empty and the key lost.
        if (plus == start && start > 0) plus = std::string_view::npos;
        std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
        std::string l = grab_text_lower(part);
        if (plus == std::string_view::npos) {
            g.key = key_name(part);
            break;
        }
        // Meta means the Super key here, while parse_gtk_accelerator counts "meta" as Alt, so the
        // two word lists must stay separate.
        if (l == "meta") g.super = true;
        else if (l == "ctrl") g.control = true;
        else if (l == "alt") g.alt = true;
        else if (l == "shift") g.shift = true;
        start = plus + 1;
    }
    return g;
}

}  // namespace

// Reads the leading groups in angle brackets as modifiers and everything after them as the key:
// "<Super>Page_Up" gives super and "pageup". The key stays empty when the text has only modifiers,
// is empty or has an unclosed bracket, and gnome_default_grabs drops such a result.
DesktopGrab parse_gtk_accelerator(std::string origin, std::string_view text) {
    DesktopGrab g;
    g.origin = std::move(origin);
    g.written = std::string(text);
    std::size_t i = 0;
    while (i < text.size() && text[i] == '<') {
        std::size_t end = text.find('>', i);
        if (end == std::string_view::npos) return g;
        std::string m = grab_text_lower(text.substr(i + 1, end - i - 1));
        if (m == "control" || m == "ctrl" || m == "primary") g.control = true;
        else if (m == "alt" || m == "mod1" || m == "meta") g.alt = true;
        else if (m == "shift") g.shift = true;
        else if (m == "super" || m == "mod4" || m == "hyper") g.super = true;
        i = end + 1;
    }
    if (i < text.size()) g.key = key_name(text.substr(i));
    return g;
}

platform::Result<std::vector<DesktopGrab>> gnome_default_grabs(const std::filesystem::path& schema_dir) {
    std::vector<std::filesystem::path> files;
    // With an error code the iterator's constructor does not throw for a folder it cannot open;
    // the loop then visits nothing and the schema count below turns that into an error.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(schema_dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".gschema.xml")) files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the order of the grabs the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<DesktopGrab> grabs;
    std::size_t schemas = 0;
    for (const auto& file : files) {
        tinyxml2::XMLDocument doc;
        if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
            return platform::Error("Cannot read " + file.string() + ": " + doc.ErrorStr());
        const tinyxml2::XMLElement* root = doc.FirstChildElement("schemalist");
        if (!root) continue;
        for (const auto* schema = root->FirstChildElement("schema"); schema;
             schema = schema->NextSiblingElement("schema")) {
            const char* id = schema->Attribute("id");
            if (!id || !is_key_binding_schema(id)) continue;
            // Counts matching schemas, not grabs, so a folder whose key-binding schemas have only
            // empty defaults still succeeds with an empty list.
            ++schemas;
            for (const auto* key = schema->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
                const char* type = key->Attribute("type");
                const char* name = key->Attribute("name");
                const auto* def = key->FirstChildElement("default");
                if (!type || !name || !def || !def->GetText()) continue;
                // "as" is a GVariant list of strings and "s" a single string; keys of other types,
                // such as booleans, are passed over.
                if (std::string_view(type) != "as" && std::string_view(type) != "s") continue;
                for (const std::string& accel : quoted_strings(def->GetText())) {
                    DesktopGrab g = parse_gtk_accelerator(std::string(id) + " " + name, accel);
                    if (!g.key.empty()) grabs.push_back(std::move(g));
                }
            }
        }
    }
    if (schemas == 0)
        return platform::Error("No key-binding schemas in " + schema_dir.string() +
                               " (scripts/install-deps.sh installs them)");
    return grabs;
}

const std::vector<DesktopGrab>& kde_default_grabs() {
    struct Row {
        const char* what;
        const char* keys;
    };
    // Plasma's defaults as its shortcut settings list them.
    static constexpr Row rows[] = {
        {"Walk Through Windows", "Alt+Tab"},
        {"Walk Through Windows (Reverse)", "Alt+Shift+Tab"},
        {"Walk Through Windows of Current Application", "Alt+`"},
        {"Walk Through Windows of Current Application (Reverse)", "Alt+Shift+`"},
        {"Window Operations Menu", "Alt+F3"},
        {"Close Window", "Alt+F4"},
        {"Kill Window", "Meta+Ctrl+Esc"},
        {"Kill Window (older releases)", "Ctrl+Alt+Esc"},
        {"Switch to Desktop 1", "Ctrl+F1"},
        {"Switch to Desktop 2", "Ctrl+F2"},
        {"Switch to Desktop 3", "Ctrl+F3"},
        {"Switch to Desktop 4", "Ctrl+F4"},
        {"Switch One Desktop to the Left", "Meta+Ctrl+Left"},
        {"Switch One Desktop to the Right", "Meta+Ctrl+Right"},
        {"Switch One Desktop Up", "Meta+Ctrl+Up"},
        {"Switch One Desktop Down", "Meta+Ctrl+Down"},
        {"Toggle Present Windows (Window class)", "Ctrl+F7"},
        {"Toggle Grid View", "Ctrl+F8"},
        {"Toggle Present Windows (Current desktop)", "Ctrl+F9"},
        {"Toggle Present Windows (All desktops)", "Ctrl+F10"},
        {"Show Desktop", "Ctrl+F12"},
        {"Peek at Desktop", "Meta+D"},
        {"Toggle Overview", "Meta+W"},
        {"Toggle Grid", "Meta+G"},
        {"Quick Tile Window to the Left", "Meta+Left"},
        {"Quick Tile Window to the Right", "Meta+Right"},
        {"Quick Tile Window to the Top", "Meta+Up"},
        {"Quick Tile Window to the Bottom", "Meta+Down"},
        {"Maximize Window", "Meta+PgUp"},
        {"Minimize Window", "Meta+PgDown"},
        {"Window to Previous Screen", "Meta+Shift+Left"},
        {"Window to Next Screen", "Meta+Shift+Right"},
        {"Switch to Window to the Left", "Meta+Alt+Left"},
        {"Switch to Window to the Right", "Meta+Alt+Right"},
        {"Switch to Window Above", "Meta+Alt+Up"},
        {"Switch to Window Below", "Meta+Alt+Down"},
        {"Zoom In", "Meta+="},
        {"Zoom Out", "Meta+-"},
        {"Zoom to Actual Size", "Meta+0"},
        {"Toggle Invert Effect", "Meta+Ctrl+I"},
        {"Toggle Invert Effect on Window", "Meta+Ctrl+U"},
        {"Walk Through Activities", "Meta+Tab"},
        {"Walk Through Activities (Reverse)", "Meta+Shift+Tab"},
        {"Stop Current Activity", "Meta+S"},
        {"Activate Application Launcher", "Alt+F1"},
        {"KRunner", "Alt+Space"},
        {"KRunner", "Alt+F2"},
        {"Activate Task Manager Entry 1", "Meta+1"},
        {"Activate Task Manager Entry 2", "Meta+2"},
        {"Activate Task Manager Entry 3", "Meta+3"},
        {"Activate Task Manager Entry 4", "Meta+4"},
        {"Activate Task Manager Entry 5", "Meta+5"},
        {"Activate Task Manager Entry 6", "Meta+6"},
        {"Activate Task Manager Entry 7", "Meta+7"},
        {"Activate Task Manager Entry 8", "Meta+8"},
        {"Activate Task Manager Entry 9", "Meta+9"},
        {"Activate Task Manager Entry 10", "Meta+0"},
        {"Show Clipboard Items at Mouse Position", "Meta+V"},
        {"Manually Invoke Action on Current Clipboard", "Meta+Ctrl+X"},
        {"Switch to Next Keyboard Layout", "Meta+Alt+K"},
        {"Toggle Screen Reader", "Meta+Alt+S"},
        {"Lock Session", "Meta+L"},
        {"Lock Session", "Ctrl+Alt+L"},
        {"Log Out", "Ctrl+Alt+Del"},
        {"Log Out Without Confirmation", "Ctrl+Alt+Shift+Del"},
        {"Reboot Without Confirmation", "Ctrl+Alt+Shift+PgUp"},
        {"Halt Without Confirmation", "Ctrl+Alt+Shift+PgDown"},
        {"Switch Display", "Meta+P"},
        {"Launch File Manager", "Meta+E"},
        {"Launch Konsole", "Ctrl+Alt+T"},
        {"Show System Activity", "Ctrl+Esc"},
        {"Show Notifications", "Meta+N"},
        {"Take Full Screen Screenshot", "Shift+Print"},
        {"Take Active Window Screenshot", "Meta+Print"},
        {"Take Rectangular Region Screenshot", "Meta+Shift+Print"},
        {"Take Rectangular Region Screenshot", "Meta+Shift+S"},
        {"Take Window Under Cursor Screenshot", "Meta+Ctrl+Print"},
        {"Launch Screenshot Tool", "Print"},
    };
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. C++ makes the initialisation of a local static thread-safe.
    static const std::vector<DesktopGrab> grabs = [] {
        std::vector<DesktopGrab> out;
        // The row for "Alt+F4" becomes the origin "KDE Plasma: Close Window" with alt set and the
        // key "f4". An action listed twice, such as "KRunner", gives one record per row.
        for (const Row& r : rows) out.push_back(parse_kde(std::string("KDE Plasma: ") + r.what, r.keys));
        return out;
    }();
    return grabs;
}

}  // namespace test_support

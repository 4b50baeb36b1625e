/*
 * Presents the application's windows and their recorded elements to screen readers through ATK.
 * After each drawn frame sync matches the recorded elements by path against the kept nodes and
 * emits events for the differences; ATK's callbacks answer from those nodes. Syncing starts once
 * the session reports assistive technology and enable has brought the bridge up. The tree belongs
 * to the event loop's thread; a second thread only polls GLib's descriptors and wakes the loop.
 * Around each wait the loop calls before_wait and then after_wait.
 */
#include "system/accessibility_bridge.hpp"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/accessibility.hpp"
#include "platform/app.hpp"
#include "platform/dispatcher.hpp"
#include "platform/log.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

namespace platform {

struct Node;
struct WindowTree;

// ---- the GObject side: ATK's objects, each pointing at its node (null once
// the node is gone while a client still holds the object).

struct QvAccessible {
    // The parent instance must come first: GObject casts treat a pointer to this struct as a
    // pointer to an AtkObject.
    AtkObject parent;
    Node* node;
};
struct QvAccessibleClass {
    AtkObjectClass parent_class;
};
struct QvRoot {
    AtkObject parent;
};
struct QvRootClass {
    AtkObjectClass parent_class;
};

namespace {

// What kind of object a node is: which ATK interfaces it offers.
enum class Kind { plain, pressable, text, window };

// Set in start and cleared at the end of the destructor. The callbacks that need the bridge test
// it for null, since ATK may still hold objects by then.
AccessibilityBridge::Impl* the_bridge = nullptr;  // the one bridge, for ATK's callbacks (UI thread)

// Exact names are tried first, then any name ending in "input" becomes a text field, and an
// unknown name becomes a panel. The order matters for "password-input", which the suffix rule
// would turn into a plain entry.
AtkRole atk_role(const std::string& role, bool multi_line) {
    static const std::map<std::string, AtkRole> roles = {
        {"button", ATK_ROLE_PUSH_BUTTON},
        {"checkbox", ATK_ROLE_CHECK_BOX},
        {"switch", ATK_ROLE_TOGGLE_BUTTON},
        {"progress-indicator", ATK_ROLE_PROGRESS_BAR},
        {"dialog", ATK_ROLE_DIALOG},
        {"spin-button", ATK_ROLE_SPIN_BUTTON},
        {"combo-box", ATK_ROLE_COMBO_BOX},
        {"link", ATK_ROLE_LINK},
        {"tooltip", ATK_ROLE_TOOL_TIP},
        {"list", ATK_ROLE_LIST},
        {"list-item", ATK_ROLE_LIST_ITEM},
        {"menu-bar", ATK_ROLE_MENU_BAR},
        {"menu", ATK_ROLE_MENU},
        {"menu-item", ATK_ROLE_MENU_ITEM},
        {"separator", ATK_ROLE_SEPARATOR},
        {"label", ATK_ROLE_LABEL},
        {"heading", ATK_ROLE_HEADING},
        {"group", ATK_ROLE_PANEL},
        {"password-input", ATK_ROLE_PASSWORD_TEXT},
        {"tab", ATK_ROLE_PAGE_TAB},
        {"tab-list", ATK_ROLE_PAGE_TAB_LIST},
        {"tree", ATK_ROLE_TREE},
        {"tree-item", ATK_ROLE_TREE_ITEM},
        {"image", ATK_ROLE_IMAGE},
    };
    if (auto it = roles.find(role); it != roles.end()) return it->second;
    if (role.ends_with("input")) return multi_line ? ATK_ROLE_TEXT : ATK_ROLE_ENTRY;
    return ATK_ROLE_PANEL;
}

bool is_text_role(const std::string& role) { return role.ends_with("input"); }

bool has_state(const AccessibilityInfo& info, std::string_view s) {
    return std::find(info.states.begin(), info.states.end(), s) != info.states.end();
}

// The order of the tests decides. An input role is text even with an action, and a listed role or
// an action makes a node pressable even when it shows a value. So a combo-box with the value "Red"
// is pressable, while a progress-indicator with "40%" and no action is text. The kind fixes the
// GObject type, so sync replaces a node whose kind changes.
Kind kind_of(const AccessibilityInfo& info) {
    if (is_text_role(info.role) || info.role == "spin-button") return Kind::text;
    static const char* pressable[] = {"button", "checkbox", "switch", "link", "menu-item", "list-item", "combo-box",
                                      "tab", "tree-item", "menu"};
    for (const char* p : pressable)
        if (info.role == p) return Kind::pressable;
    if (info.action) return Kind::pressable;
    // A value shown with no input of its own (a progress bar) reads as text.
    if (!info.value.empty()) return Kind::text;
    return Kind::plain;
}

// Character offsets (as AT-SPI counts) against byte offsets into UTF-8.
std::size_t byte_of_char(const std::string& text, long chars) {
    // Clients may pass negative offsets, which the cast below would turn into a huge count.
    if (chars <= 0) return 0;
    return unicode::offset_of_char(text, static_cast<std::size_t>(chars));
}
// Counts the bytes that begin a character and skips UTF-8 continuation bytes (10xxxxxx). In "aéb",
// byte 3 is character 2. A byte past the end gives the count of the whole text.
long char_of_byte(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    long n = 0;
    for (std::size_t i = 0; i < byte; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    return n;
}
// The byte offset `units` UTF-16 code units into `text`.
std::size_t byte_of_utf16(const std::string& text, std::size_t units) {
    // Walks whole characters by their lead byte, so `text` has to be valid UTF-8. A four-byte
    // character counts as two units, the others as one. For "a", an emoji and "b", 3 units lead to
    // byte 5; 2 units, in the middle of the pair, also give 5, so the result does not split a
    // character.
    std::size_t i = 0, u = 0;
    while (i < text.size() && u < units) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        u += len == 4 ? 2 : 1;
        i += len;
    }
    return std::min(i, text.size());
}

}  // namespace

// ---- nodes: one per recorded element (or item), kept by path across frames.

struct Node {
    WindowTree* tree = nullptr;
    AtkObject* atk = nullptr;  // our reference
    // Fixed for the node's life, because the type of `atk` was chosen from it.
    Kind kind = Kind::plain;
    // The key in WindowTree::nodes. An item's path is its owner's path with "#" and its index
    // added, as in "list#2".
    std::string path;
    AccessibilityInfo info;
    std::optional<FocusId> focus;
    // Null for a top-level element, whose ATK parent is then the window's root object.
    Node* parent = nullptr;
    // Borrowed from WindowTree::nodes and rebuilt by each sync.
    std::vector<Node*> children;
    // Text nodes: the text, caret and selection (byte offsets) as last shown.
    std::string text;
    // Empty when no input handler lies within the element or the handler reports no selection.
    std::optional<std::size_t> caret;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    bool focused = false;
    bool seen = false;  // recorded in the frame being taken in
};

struct WindowTree {
    Window* window = nullptr;
    std::unique_ptr<Node> root;  // the window's own object
    // The nodes are held by pointer, so their addresses stay fixed while the map changes. Parent
    // links, child lists and the GObjects' back pointers rely on that.
    std::map<std::string, std::unique_ptr<Node>> nodes;
    // Borrowed. During a sync it may point at a node about to be dropped, so it is checked against
    // the live nodes before use.
    Node* focused = nullptr;
    std::string title;  // as last shown
};

struct AccessibilityBridge::Impl {
    App* app = nullptr;
    // Called from the watch thread as well as from enable, so it has to work from either thread.
    std::function<void()> wake;
    GDBusConnection* session = nullptr;
    guint status_subscription = 0;
    bool enabled = false;  // assistive technology is there
    // Set once atk_bridge_adaptor_init has succeeded; the destructor cleans the adaptor up only
    // then.
    bool bridge_up = false;
    AtkObject* root = nullptr;
    std::vector<std::unique_ptr<WindowTree>> windows;
    std::map<guint, std::pair<guint, gulong>> listeners;  // id -> (signal, hook)
    // Starts at 1 because qv_util_add_listener returns 0 when it adds nothing.
    guint next_listener = 1;

    // The watch of GLib's descriptors while the loop waits in SDL.
    GMainContext* context = nullptr;
    // Filled by before_wait and read by after_wait on the loop's thread; the watch thread works
    // from `armed` instead.
    std::vector<GPollFD> fds;
    gint priority = 0;
    int nfds = 0;
    // An eventfd in the watch thread's poll set. Writing to it breaks the poll, both when the
    // armed set changes and when the bridge stops.
    int stop_fd = -1;
    // Guards `armed`, `fired` and `quit`.
    std::mutex mutex;
    std::condition_variable armed_cv;
    std::vector<pollfd> armed;  // what the watch thread polls; empty: nothing
    bool fired = false;         // it found one ready and waits until the loop has handled it
    bool quit = false;
    std::thread watcher;

    void enable();
    void sync(WindowTree& tree);
    WindowTree* tree_of(Window& window) {
        for (auto& t : windows)
            if (t->window == &window) return t.get();
        return nullptr;
    }
    void watch();
};

// ---- GObject types

static void qv_accessible_component_init(AtkComponentIface* iface);
static void qv_accessible_action_init(AtkActionIface* iface);
static void qv_accessible_text_init(AtkTextIface* iface);
static void qv_accessible_window_init(AtkWindowIface* iface);

G_DEFINE_TYPE(QvRoot, qv_root, ATK_TYPE_OBJECT)
G_DEFINE_TYPE_WITH_CODE(QvAccessible, qv_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, qv_accessible_component_init))

struct QvPressable {
    // First member again, so node_of can cast an object of this or the other subtypes to
    // QvAccessible.
    QvAccessible parent;
};
struct QvPressableClass {
    QvAccessibleClass parent_class;
};
struct QvText {
    QvAccessible parent;
};
struct QvTextClass {
    QvAccessibleClass parent_class;
};
struct QvWindow {
    QvAccessible parent;
};
struct QvWindowClass {
    QvAccessibleClass parent_class;
};

// Each interface has a subtype of its own, so a client finds actions or text only on elements of
// that kind. The component interface is inherited by all three.
G_DEFINE_TYPE_WITH_CODE(QvPressable, qv_pressable, qv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, qv_accessible_action_init))
G_DEFINE_TYPE_WITH_CODE(QvText, qv_text, qv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, qv_accessible_text_init))
G_DEFINE_TYPE_WITH_CODE(QvWindow, qv_window, qv_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, qv_accessible_window_init))

namespace {

// The type check keeps out the application root, which has no node field. The result is also null
// for an object whose node was dropped, and the callbacks below each have an answer for that case.
Node* node_of(gpointer obj) {
    if (!obj || !G_TYPE_CHECK_INSTANCE_TYPE(obj, qv_accessible_get_type())) return nullptr;
    return reinterpret_cast<QvAccessible*>(obj)->node;
}

// The returned reference belongs to the node and is given up in drop_node. The type is chosen here
// once and cannot follow a later change of kind.
AtkObject* make_atk(Node* node) {
    GType type = qv_accessible_get_type();
    switch (node->kind) {
        case Kind::pressable: type = qv_pressable_get_type(); break;
        case Kind::text: type = qv_text_get_type(); break;
        case Kind::window: type = qv_window_get_type(); break;
        case Kind::plain: break;
    }
    auto* obj = static_cast<AtkObject*>(g_object_new(type, nullptr));
    reinterpret_cast<QvAccessible*>(obj)->node = node;
    atk_object_initialize(obj, nullptr);
    return obj;
}

// The window's element at `path` in screen or window coordinates.
std::optional<Bounds> node_bounds(const Node& n) {
    // The result is relative to the window, whose own origin is 0,0; callers add the window's
    // position for screen coordinates. Bounds recorded with the element win over the lookup by
    // path.
    Window& w = *n.tree->window;
    if (n.kind == Kind::window) return Bounds{{0, 0}, w.viewport_size()};
    if (n.info.bounds) return n.info.bounds;
    return w.bounds_at_path(n.path);
}

const char* window_title(const Node& n) { return n.tree->window->title().c_str(); }

}  // namespace

// -- the application

static const gchar* qv_root_get_name(AtkObject*) { return "Quorvel"; }
static gint qv_root_get_n_children(AtkObject*) {
    return the_bridge ? static_cast<gint>(the_bridge->windows.size()) : 0;
}
// ATK's ref_child hands a reference to the caller, hence the g_object_ref. An index outside the
// list, negative ones included, gives null.
static AtkObject* qv_root_ref_child(AtkObject*, gint i) {
    if (!the_bridge || i < 0 || static_cast<std::size_t>(i) >= the_bridge->windows.size()) return nullptr;
    return static_cast<AtkObject*>(g_object_ref(the_bridge->windows[static_cast<std::size_t>(i)]->root->atk));
}
static void qv_root_class_init(QvRootClass* klass) {
    auto* k = ATK_OBJECT_CLASS(klass);
    k->get_name = qv_root_get_name;
    k->get_n_children = qv_root_get_n_children;
    k->ref_child = qv_root_ref_child;
}
static void qv_root_init(QvRoot* self) { ATK_OBJECT(self)->role = ATK_ROLE_APPLICATION; }

// -- every element

static const gchar* qv_accessible_get_name(AtkObject* obj) {
    Node* n = node_of(obj);
    if (!n) return nullptr;
    if (n->kind == Kind::window) return window_title(*n);
    // The string stays owned by the node, as ATK expects of a name, and lasts until the label is
    // replaced or the node is dropped.
    return n->info.label.c_str();
}
static const gchar* qv_accessible_get_description(AtkObject* obj) {
    Node* n = node_of(obj);
    return n ? n->info.placeholder.c_str() : nullptr;
}
// No reference is added, since ATK treats a parent as borrowed. The chain climbs from an element
// to its recorded parent, from a top-level element to its window, and from a window to the
// application root.
static AtkObject* qv_accessible_get_parent(AtkObject* obj) {
    Node* n = node_of(obj);
    if (!n) return nullptr;
    if (n->kind == Kind::window) return the_bridge ? the_bridge->root : nullptr;
    return n->parent ? n->parent->atk : n->tree->root->atk;
}
static gint qv_accessible_get_n_children(AtkObject* obj) {
    Node* n = node_of(obj);
    return n ? static_cast<gint>(n->children.size()) : 0;
}
static AtkObject* qv_accessible_ref_child(AtkObject* obj, gint i) {
    Node* n = node_of(obj);
    if (!n || i < 0 || static_cast<std::size_t>(i) >= n->children.size()) return nullptr;
    return static_cast<AtkObject*>(g_object_ref(n->children[static_cast<std::size_t>(i)]->atk));
}
// Searches the same lists that ref_child indexes, so the two agree. -1 covers a dropped node and
// one not found in its parent.
static gint qv_accessible_get_index_in_parent(AtkObject* obj) {
    Node* n = node_of(obj);
    if (!n) return -1;
    if (n->kind == Kind::window) {
        if (!the_bridge) return -1;
        for (std::size_t i = 0; i < the_bridge->windows.size(); ++i)
            if (the_bridge->windows[i]->root.get() == n) return static_cast<gint>(i);
        return -1;
    }
    const auto& siblings = n->parent ? n->parent->children : n->tree->root->children;
    auto it = std::find(siblings.begin(), siblings.end(), n);
    return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}
static AtkRole qv_accessible_get_role(AtkObject* obj) {
    Node* n = node_of(obj);
    if (!n) return ATK_ROLE_INVALID;
    if (n->kind == Kind::window) return ATK_ROLE_FRAME;
    return atk_role(n->info.role, n->info.role.starts_with("multi-line"));
}
// Builds a new set for each call and hands it to the caller. Nodes exist only for what the last
// synced frame recorded, so a live one counts as visible and showing.
static AtkStateSet* qv_accessible_ref_state_set(AtkObject* obj) {
    AtkStateSet* set = atk_state_set_new();
    Node* n = node_of(obj);
    if (!n) {
        // The object has outlived its node because a client still holds it; defunct tells the
        // client so.
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const AccessibilityInfo& info = n->info;
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    if (n->kind == Kind::window) {
        if (n->tree->window->is_active()) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
        atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
    }
    if (!has_state(info, "disabled")) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    // Text nodes count as focusable even with no focus handle of their own.
    if (n->focus || n->kind == Kind::text) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    if (n->focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
    if (has_state(info, "checked") || has_state(info, "on")) atk_state_set_add_state(set, ATK_STATE_CHECKED);
    // A list-item can be selected at any time, while other roles gain the selectable state only
    // together with selected.
    if (has_state(info, "selected")) {
        atk_state_set_add_state(set, ATK_STATE_SELECTED);
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
    } else if (info.role == "list-item") {
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
    }
    // Either name shows that the element can expand; with neither, no expansion state is given.
    if (has_state(info, "expanded")) {
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
        atk_state_set_add_state(set, ATK_STATE_EXPANDED);
    } else if (has_state(info, "collapsed")) {
        atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
    }
    if (n->kind == Kind::text) {
        // Spin buttons and elements that merely show a value are text nodes too, but not input
        // roles, so they get neither the editable state nor a line state.
        if (is_text_role(info.role)) {
            if (!has_state(info, "read-only") && !has_state(info, "disabled"))
                atk_state_set_add_state(set, ATK_STATE_EDITABLE);
            atk_state_set_add_state(set, info.role.starts_with("multi-line") ? ATK_STATE_MULTI_LINE
                                                                             : ATK_STATE_SINGLE_LINE);
        }
    }
    return set;
}
static void qv_accessible_class_init(QvAccessibleClass* klass) {
    auto* k = ATK_OBJECT_CLASS(klass);
    k->get_name = qv_accessible_get_name;
    k->get_description = qv_accessible_get_description;
    k->get_parent = qv_accessible_get_parent;
    k->get_n_children = qv_accessible_get_n_children;
    k->ref_child = qv_accessible_ref_child;
    k->get_index_in_parent = qv_accessible_get_index_in_parent;
    k->get_role = qv_accessible_get_role;
    k->ref_state_set = qv_accessible_ref_state_set;
}
static void qv_accessible_init(QvAccessible* self) { self->node = nullptr; }

// The four results start at -1 and stay so for a dropped node or one with no bounds. An element at
// 20,30 in a window at 100,50 gives 120,80 in screen coordinates and 20,30 otherwise.
static void qv_accessible_get_extents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    *x = *y = *w = *h = -1;
    Node* n = node_of(c);
    if (!n) return;
    auto b = node_bounds(*n);
    if (!b) return;
    Point origin = b->origin;
    if (coords == ATK_XY_SCREEN) origin = origin + n->tree->window->window_bounds().origin;
    *x = static_cast<gint>(origin.x);
    *y = static_cast<gint>(origin.y);
    *w = static_cast<gint>(b->size.width);
    *h = static_cast<gint>(b->size.height);
}
static void qv_accessible_component_init(AtkComponentIface* iface) { iface->get_extents = qv_accessible_get_extents; }

// -- pressable: the press reaches the handler a click reaches

static gint qv_action_n(AtkAction*) { return 1; }
static const gchar* qv_action_name(AtkAction* a, gint i) {
    Node* n = node_of(a);
    if (!n || i != 0) return nullptr;
    if (n->info.role == "checkbox" || n->info.role == "switch") return "toggle";
    return "click";
}
// Only queues the press, so TRUE means accepted, not done. It refuses a dropped or disabled node,
// an index other than 0, and a node with neither an action nor bounds.
static gboolean qv_action_do(AtkAction* a, gint i) {
    Node* n = node_of(a);
    if (!n || i != 0 || has_state(n->info, "disabled") || !the_bridge) return FALSE;
    // Not inside the bus call: the press runs as input does, on the loop's next turn.
    Window* window = n->tree->window;
    // The task gets copies, because a sync may drop the node before it runs.
    std::string path = n->path;
    auto action = n->info.action;
    auto where = node_bounds(*n);
    if (!action && !where) return FALSE;
    App* app = the_bridge->app;
    app->dispatcher().post([app, window, path, action, where] {
        // The window may have closed since the press was queued; tree_of finds only windows the
        // bridge still lists.
        if (!the_bridge || !the_bridge->tree_of(*window)) return;
        app->begin_update();
        // A recorded action is dispatched directly. Otherwise a move, a press and a release go to
        // the centre of the bounds as they were when the client asked, by the same calls as mouse
        // input.
        if (action) {
            window->dispatch_action(*action);
        } else {
            Point p = where->center();
            MouseMoveEvent move;
            move.position = p;
            window->dispatch_mouse_move(move);
            window->dispatch_mouse_down({MouseButton::left, p, {}, 1});
            window->dispatch_mouse_up({MouseButton::left, p, {}, 1});
        }
        app->end_update();
        window->refresh();
    });
    return TRUE;
}
static void qv_accessible_action_init(AtkActionIface* iface) {
    iface->get_n_actions = qv_action_n;
    iface->get_name = qv_action_name;
    iface->do_action = qv_action_do;
}

// -- text: the whole text as the last frame showed it

static gchar* qv_text_get_text(AtkText* t, gint start, gint end) {
    Node* n = node_of(t);
    if (!n) return g_strdup("");
    std::size_t from = byte_of_char(n->text, start);
    // A negative end means the end of the text, as ATK defines it. In "hello", 1 to 3 gives "el",
    // and 3 to 1 is cut to an empty string by the next line.
    std::size_t to = end < 0 ? n->text.size() : byte_of_char(n->text, end);
    if (to < from) to = from;
    return g_strndup(n->text.data() + from, to - from);
}
static gint qv_text_character_count(AtkText* t) {
    Node* n = node_of(t);
    return n ? static_cast<gint>(char_of_byte(n->text, n->text.size())) : 0;
}
static gint qv_text_caret_offset(AtkText* t) {
    Node* n = node_of(t);
    if (!n || !n->caret) return -1;
    // The caret is kept in bytes but reported in characters: in "éa", a caret at byte 2 is
    // reported as 1.
    return static_cast<gint>(char_of_byte(n->text, *n->caret));
}
static gunichar qv_text_character_at(AtkText* t, gint offset) {
    Node* n = node_of(t);
    if (!n) return 0;
    std::size_t at = byte_of_char(n->text, offset);
    // There is no character at the end of the text, and the decoding below needs at least one
    // byte.
    if (at >= n->text.size()) return 0;
    return g_utf8_get_char_validated(n->text.data() + at, static_cast<gssize>(n->text.size() - at));
}
static gint qv_text_n_selections(AtkText* t) {
    Node* n = node_of(t);
    return n && n->selection ? 1 : 0;
}
static gchar* qv_text_get_selection(AtkText* t, gint i, gint* start, gint* end) {
    Node* n = node_of(t);
    *start = *end = 0;
    // A node has at most one selection, so an index other than 0 finds nothing and both offsets
    // stay 0.
    if (!n || !n->selection || i != 0) return nullptr;
    *start = static_cast<gint>(char_of_byte(n->text, n->selection->first));
    *end = static_cast<gint>(char_of_byte(n->text, n->selection->second));
    return g_strndup(n->text.data() + n->selection->first, n->selection->second - n->selection->first);
}
// The stretch of `granularity` around `offset`: a character, a word, or a
// logical line (sentences and paragraphs read as lines).
static gchar* qv_text_string_at(AtkText* t, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    Node* n = node_of(t);
    *start = *end = 0;
    if (!n) return g_strdup("");
    const std::string& s = n->text;
    std::size_t at = byte_of_char(s, offset);
    std::size_t from = at, to = at;
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        // At the end of the text the stretch stays empty.
        if (at < s.size()) to = byte_of_char(s, offset + 1);
    } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
        // A word runs back to the previous blank and on to the next one, then takes the blanks
        // after it, but not a newline. In "one two", offsets 0 to 3 all give "one " and offset 4
        // gives "two".
        auto space = [&](std::size_t i) { return s[i] == ' ' || s[i] == '\n' || s[i] == '\t'; };
        while (from > 0 && !space(from - 1)) --from;
        while (to < s.size() && !space(to)) ++to;
        while (to < s.size() && space(to) && s[to] != '\n') ++to;
    } else {
        // At offset 0 the `at - 1` below would wrap round to the largest value and search the
        // whole text.
        if (at == 0) {
            from = 0;
        } else {
            auto nl = s.rfind('\n', at - 1);
            from = nl == std::string::npos ? 0 : nl + 1;
        }
        // A newline belongs to the line it ends: for "ab", a newline and "cd", offset 2 gives "ab"
        // with the newline, and offset 3 gives "cd".
        to = s.find('\n', at);
        to = to == std::string::npos ? s.size() : to + 1;
    }
    *start = static_cast<gint>(char_of_byte(s, from));
    *end = static_cast<gint>(char_of_byte(s, to));
    return g_strndup(s.data() + from, to - from);
}
// Maps ATK's older boundary constants to granularities so that both calls split text the same way.
// Boundaries other than character and word read as lines.
static gchar* qv_text_at_offset(AtkText* t, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    AtkTextGranularity g = ATK_TEXT_GRANULARITY_LINE;
    if (boundary == ATK_TEXT_BOUNDARY_CHAR) g = ATK_TEXT_GRANULARITY_CHAR;
    else if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
        g = ATK_TEXT_GRANULARITY_WORD;
    return qv_text_string_at(t, offset, g, start, end);
}
// The input handler counts in UTF-16 units, so the offset goes from characters to bytes to units.
// With an emoji followed by "b", offset 1 is byte 4 and unit 2, and the range asked for is 2 to 3.
// The results stay -1 when no handler lies within the element or it gives no bounds.
static void qv_text_character_extents(AtkText* t, gint offset, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
    *x = *y = *w = *h = -1;
    Node* n = node_of(t);
    if (!n) return;
    InputHandler* handler = n->tree->window->input_handler_within(n->path);
    if (!handler) return;
    std::size_t byte = byte_of_char(n->text, offset);
    auto units = unicode::utf16_length(std::string_view(n->text).substr(0, byte));
    auto next = unicode::utf16_length(std::string_view(n->text).substr(0, byte_of_char(n->text, offset + 1)));
    auto b = handler->bounds_for_range({units, std::max(next, units)});
    if (!b) return;
    Point origin = b->origin;
    if (coords == ATK_XY_SCREEN) origin = origin + n->tree->window->window_bounds().origin;
    *x = static_cast<gint>(origin.x);
    *y = static_cast<gint>(origin.y);
    *w = static_cast<gint>(b->size.width);
    *h = static_cast<gint>(b->size.height);
}
static void qv_accessible_text_init(AtkTextIface* iface) {
    iface->get_text = qv_text_get_text;
    iface->get_character_count = qv_text_character_count;
    iface->get_caret_offset = qv_text_caret_offset;
    iface->get_character_at_offset = qv_text_character_at;
    iface->get_n_selections = qv_text_n_selections;
    iface->get_selection = qv_text_get_selection;
    iface->get_string_at_offset = qv_text_string_at;
    iface->get_text_at_offset = qv_text_at_offset;
    iface->get_character_extents = qv_text_character_extents;
}

// Left empty because windows need the interface only for its signals, such as "create" and
// "activate".
static void qv_accessible_window_init(AtkWindowIface*) {}

static void qv_pressable_class_init(QvPressableClass*) {}
static void qv_pressable_init(QvPressable*) {}
static void qv_text_class_init(QvTextClass*) {}
static void qv_text_init(QvText*) {}
static void qv_window_class_init(QvWindowClass*) {}
static void qv_window_init(QvWindow*) {}

// -- what the bridge library asks of the toolkit

static AtkObject* qv_util_get_root() { return the_bridge ? the_bridge->root : nullptr; }
static const gchar* qv_util_toolkit_name() { return "Quorvel"; }
static const gchar* qv_util_toolkit_version() { return "1"; }

// The bridge listens for "Toolkit:Type:signal" (and "window:signal") through
// emission hooks on our objects' signals.
static guint qv_util_add_listener(GSignalEmissionHook hook, const gchar* event_type) {
    if (!the_bridge || !event_type) return 0;
    // In "Toolkit:AtkText:text-insert" the second part names the type and the third the signal;
    // the first is not looked at. "window:create" has two parts and stands for AtkWindow's
    // "create". Other shapes leave the type at 0, and 0 is returned.
    gchar** parts = g_strsplit(event_type, ":", 3);
    guint n = g_strv_length(parts);
    GType type = 0;
    const char* signal = nullptr;
    if (n == 3) {
        type = g_type_from_name(parts[1]);
        signal = parts[2];
    } else if (n == 2 && g_strcmp0(parts[0], "window") == 0) {
        type = ATK_TYPE_WINDOW;
        signal = parts[1];
    }
    guint id = 0;
    if (type) {
        // A type's signals exist once its class (or interface) is made; the
        // reference is kept for the program's life, as the hook is.
        if (G_TYPE_IS_INTERFACE(type)) g_type_default_interface_ref(type);
        else g_type_class_ref(type);
        guint signal_id = g_signal_lookup(signal, type);
        if (signal_id) {
            // Detail 0 makes the hook run for the signal with any detail, so one hook on
            // "children-changed" hears both add and remove.
            gulong hook_id = g_signal_add_emission_hook(signal_id, 0, hook, nullptr, nullptr);
            id = the_bridge->next_listener++;
            the_bridge->listeners[id] = {signal_id, hook_id};
        }
    }
    g_strfreev(parts);
    return id;
}
// An id that is unknown or already removed is ignored.
static void qv_util_remove_listener(guint id) {
    if (!the_bridge) return;
    auto it = the_bridge->listeners.find(id);
    if (it == the_bridge->listeners.end()) return;
    g_signal_remove_emission_hook(it->second.first, it->second.second);
    the_bridge->listeners.erase(it);
}
static guint qv_util_add_key_listener(AtkKeySnoopFunc, gpointer) { return 0; }
static void qv_util_remove_key_listener(guint) {}

// ---- keeping the tree current

namespace {

bool same_states(const AccessibilityInfo& a, const AccessibilityInfo& b) { return a.states == b.states; }

// Compares the states by name, so only real changes are announced. Enabled and sensitive are the
// absence of "disabled": when that name appears, both are reported as turned off.
void notify_states(Node& n, const AccessibilityInfo& old) {
    struct Flag {
        const char* name;
        AtkStateType type;
    };
    static const Flag flags[] = {{"checked", ATK_STATE_CHECKED},
                                 {"selected", ATK_STATE_SELECTED},
                                 {"expanded", ATK_STATE_EXPANDED}};
    for (auto& f : flags) {
        bool was = has_state(old, f.name), is = has_state(n.info, f.name);
        if (was != is) atk_object_notify_state_change(n.atk, f.type, is);
    }
    bool was_on = !has_state(old, "disabled"), is_on = !has_state(n.info, "disabled");
    if (was_on != is_on) {
        atk_object_notify_state_change(n.atk, ATK_STATE_ENABLED, is_on);
        atk_object_notify_state_change(n.atk, ATK_STATE_SENSITIVE, is_on);
    }
}

// The text, caret and selection of a text node as this frame shows them;
// changes go out as the events a screen reader follows.
void take_text(Node& n, bool emit) {
    // The recorded value is the fallback; an input handler within the element replaces it with its
    // own text.
    std::string text = n.info.value;
    std::optional<std::size_t> caret;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
    if (InputHandler* h = n.tree->window->input_handler_within(n.path)) {
        std::optional<Utf16Range> got;
        // The end lies far beyond any real length, to ask for the whole text at once. If the
        // handler returns none, the recorded value stays.
        if (auto all = h->text_for_range({0, static_cast<std::size_t>(-1) / 2}, &got)) text = std::move(*all);
        // Has to come before the conversions below, which step through the text by UTF-8 lead
        // bytes.
        if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
        if (auto sel = h->selected_text_range(true)) {
            std::size_t a = byte_of_utf16(text, sel->range.start), b = byte_of_utf16(text, sel->range.end);
            // A reversed selection has its caret at the start: for bytes 2 to 5 the caret is at 2
            // if reversed, otherwise at 5. Equal ends give a caret and no selection.
            caret = sel->reversed ? a : b;
            if (a != b) selection = std::make_pair(a, b);
        }
    }
    // A node made in this frame comes with `emit` false and only stores its text, as it has no
    // earlier text to compare.
    if (emit && text != n.text) {
        // The change as one removal and one insertion between the common ends.
        std::size_t head = 0, max = std::min(text.size(), n.text.size());
        while (head < max && text[head] == n.text[head]) ++head;
        while (head > 0 && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
        // The limit keeps the tail from overlapping the head: from "aa" to "aaa" the head is 2,
        // the tail 0, and one "a" is inserted at 2. Both ends are moved off continuation bytes, so
        // "é" turning into "è", which begins with the same byte, is replaced as a whole character.
        std::size_t tail = 0;
        while (tail < max - head && text[text.size() - 1 - tail] == n.text[n.text.size() - 1 - tail]) ++tail;
        while (tail > 0 && (static_cast<unsigned char>(text[text.size() - tail]) & 0xC0) == 0x80) --tail;
        // From "abc" to "abXc" the head is 2 and the tail 1, so nothing is removed and "X" is
        // inserted at 2. From "abc" to "ac" both are 1, so "b" is removed at 1 and nothing is
        // inserted.
        const gint at = static_cast<gint>(char_of_byte(text, head));
        std::string removed = n.text.substr(head, n.text.size() - tail - head);
        std::string inserted = text.substr(head, text.size() - tail - head);
        // Listeners read the text after a removal as it is then.
        n.text = n.text.substr(0, head) + n.text.substr(n.text.size() - tail);
        if (!removed.empty())
            g_signal_emit_by_name(n.atk, "text-remove", at, static_cast<gint>(char_of_byte(removed, removed.size())),
                                  removed.c_str());
        // The full text is in place before the insertion is announced, so a listener can read what
        // it was told about.
        n.text = std::move(text);
        if (!inserted.empty())
            g_signal_emit_by_name(n.atk, "text-insert", at,
                                  static_cast<gint>(char_of_byte(inserted, inserted.size())), inserted.c_str());
    } else {
        n.text = std::move(text);
    }
    // Compared before the new values are stored and announced afterwards, so a listener that asks
    // gets the new ones. A caret that disappears is stored without an event, while a cleared
    // selection is announced.
    bool caret_moved = caret != n.caret;
    bool selection_changed = selection != n.selection;
    n.caret = caret;
    n.selection = selection;
    if (emit && caret_moved && caret)
        g_signal_emit_by_name(n.atk, "text-caret-moved", static_cast<gint>(char_of_byte(n.text, *caret)));
    if (emit && selection_changed) g_signal_emit_by_name(n.atk, "text-selection-changed");
}

// Removals carry the index in the old list, additions the index in the new one. From A, B, C to A,
// C, D, B is removed at 1 and D added at 2. A child that only moved is in both lists and causes no
// event.
void children_changed(Node& parent, const std::vector<Node*>& old) {
    for (std::size_t i = 0; i < old.size(); ++i)
        if (std::find(parent.children.begin(), parent.children.end(), old[i]) == parent.children.end())
            g_signal_emit_by_name(parent.atk, "children-changed::remove", static_cast<guint>(i), old[i]->atk);
    for (std::size_t i = 0; i < parent.children.size(); ++i)
        if (std::find(old.begin(), old.end(), parent.children[i]) == old.end())
            g_signal_emit_by_name(parent.atk, "children-changed::add", static_cast<guint>(i), parent.children[i]->atk);
}

// Takes over the node and frees it on return. The back pointer is cleared before the event, so a
// client that reacts by asking for states already gets defunct. The unref gives up only the node's
// own reference; the object lives on while a client holds one.
void drop_node(std::unique_ptr<Node> node) {
    reinterpret_cast<QvAccessible*>(node->atk)->node = nullptr;
    atk_object_notify_state_change(node->atk, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(node->atk);
}

}  // namespace

// Works in a fixed order: set the old links aside, take in the records, drop what was not seen,
// find the focus, then announce text, children and focus. Those events wait until the links are
// rebuilt, because a listener may walk the tree when it gets one.
void AccessibilityBridge::Impl::sync(WindowTree& tree) {
    Window& w = *tree.window;
    if (w.title() != tree.title) {
        tree.title = w.title();
        g_object_notify(G_OBJECT(tree.root->atk), "accessible-name");
    }
    for (auto& [path, node] : tree.nodes) node->seen = false;
    // Each node's former child list is kept here for children_changed to compare with the new one.
    std::map<Node*, std::vector<Node*>> old_children;
    old_children[tree.root.get()] = std::move(tree.root->children);
    tree.root->children.clear();
    for (auto& [path, node] : tree.nodes) {
        old_children[node.get()] = std::move(node->children);
        node->children.clear();
    }
    // These nodes stay alive until the end of the function, since the old child lists and
    // tree.focused may still point at them.
    std::vector<std::unique_ptr<Node>> dropped;
    std::vector<Node*> fresh;

    // Takes in one record (and its items) under `parent`.
    auto take = [&](auto& self, const std::string& path, const AccessibilityInfo& info, std::optional<FocusId> focus,
                    Node* parent) -> void {
        auto& slot = tree.nodes[path];
        Kind kind = kind_of(info);
        // An object's GObject type cannot change, so a new kind needs a new node. Emptying the
        // slot makes the next branch create it.
        if (slot && slot->kind != kind) dropped.push_back(std::move(slot));
        if (!slot) {
            slot = std::make_unique<Node>();
            slot->tree = &tree;
            slot->path = path;
            slot->kind = kind;
            slot->info = info;
            slot->atk = make_atk(slot.get());
            fresh.push_back(slot.get());
        } else {
            // The new info is in place before any event goes out, so a listener that asks for the
            // name or the states gets the new ones.
            AccessibilityInfo old = std::move(slot->info);
            slot->info = info;
            if (old.label != slot->info.label) g_object_notify(G_OBJECT(slot->atk), "accessible-name");
            if (!same_states(old, slot->info)) notify_states(*slot, old);
        }
        Node* n = slot.get();
        n->seen = true;
        n->focus = focus;
        n->parent = parent;
        // Clears only the node's copy; the loop below reads the items from the record itself.
        n->info.items.clear();  // kept as nodes of their own
        (parent ? parent->children : tree.root->children).push_back(n);
        // The second item of "menu" gets the path "menu#1", and that item's first item "menu#1#0".
        // Items are matched by position, so inserting one at the front shifts the contents through
        // the existing nodes instead of adding a node there.
        for (std::size_t i = 0; i < info.items.size(); ++i)
            self(self, path + "#" + std::to_string(i), info.items[i], std::nullopt, n);
    };

    std::map<std::string, Node*> recorded;  // this frame's elements by path, for their parents
    for (const AccessibleElement& e : w.accessibility_tree()) {
        // The nearest recorded ancestor is the parent.
        Node* parent = nullptr;
        // Shortens the path one part at a time: "/main/list/row" tries "/main/list", then "/main",
        // and stops at the leading slash. Only elements already taken in can be found, so an
        // ancestor has to come earlier in the frame's list. Without one the element hangs directly
        // under the window.
        std::string_view p = *e.path;
        while (!parent) {
            auto slash = p.rfind('/');
            if (slash == std::string_view::npos || slash == 0) break;
            p = p.substr(0, slash);
            if (auto it = recorded.find(std::string(p)); it != recorded.end()) parent = it->second;
        }
        take(take, *e.path, *e.info, e.focus, parent);
        recorded[*e.path] = tree.nodes[*e.path].get();
    }

    // What was not taken in this frame is gone, items included. A slot refilled because of a new
    // kind holds a node already marked as seen, so it stays.
    for (auto it = tree.nodes.begin(); it != tree.nodes.end();) {
        if (!it->second->seen) {
            dropped.push_back(std::move(it->second));
            it = tree.nodes.erase(it);
        } else {
            ++it;
        }
    }

    // The focus: the text input that has the keys, else the deepest element
    // whose focus handle holds the focus.
    Node* focused = nullptr;
    InputHandler* keys = w.focused_input_handler();
    std::size_t depth = 0;
    for (auto& [path, node] : tree.nodes) {
        // The first text node that holds the handler with the keys settles the search, ahead of
        // any focus handle.
        if (node->kind == Kind::text && keys && w.input_handler_within(path) == keys) {
            focused = node.get();
            break;
        }
        // The length of the path serves as depth: if "a", "a/b" and "a/b/c" all contain the focus,
        // "a/b/c" wins.
        if (node->focus && w.contains_focused(*node->focus) && path.size() >= depth) {
            focused = node.get();
            depth = path.size();
        }
    }

    for (auto& [path, node] : tree.nodes)
        if (node->kind == Kind::text) take_text(*node, std::find(fresh.begin(), fresh.end(), node.get()) == fresh.end());

    // Pointers from before this frame may belong to dropped nodes; only those found in this set
    // are given events.
    std::unordered_set<Node*> live{tree.root.get()};
    for (auto& [path, node] : tree.nodes) live.insert(node.get());
    for (auto& [parent, old] : old_children)
        if (live.count(parent)) children_changed(*parent, old);
    // The old element loses the focus before the new one gains it. Each flag is set before its
    // event, so the state set a client asks for agrees with the announcement.
    if (tree.focused != focused) {
        Node* before = tree.focused;
        if (before && live.count(before)) {
            before->focused = false;
            atk_object_notify_state_change(before->atk, ATK_STATE_FOCUSED, FALSE);
        }
        tree.focused = focused;
        if (focused) {
            focused->focused = true;
            atk_object_notify_state_change(focused->atk, ATK_STATE_FOCUSED, TRUE);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            atk_focus_tracker_notify(focused->atk);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    // Nothing in the tree points at the dropped nodes by now: the child lists are rebuilt and
    // tree.focused is a current node or null.
    for (auto& n : dropped) drop_node(std::move(n));
}

// ---- starting

namespace {

// Whether the session's accessibility bus says assistive technology is on.
bool status_enabled(GDBusConnection* session, const char* property) {
    GError* error = nullptr;
    // Blocks the caller for up to 1000 ms. The flag keeps the call from starting the service if it
    // is not running, and an error or a timeout counts as off.
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", property), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
        1000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    bool on = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return on;
}

void status_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                    gpointer data) {
    auto* impl = static_cast<AccessibilityBridge::Impl*>(data);
    const gchar* iface = nullptr;
    GVariant* changed = nullptr;
    GVariant* invalidated = nullptr;
    // "&s" borrows the string from `params`, while the "@" forms hand out references that are
    // released below.
    g_variant_get(params, "(&s@a{sv}@as)", &iface, &changed, &invalidated);
    gboolean on = FALSE;
    // Either property is enough. Only a switch to on is acted on; a switch to off leaves the
    // bridge running.
    if (g_strcmp0(iface, "org.a11y.Status") == 0 &&
        ((g_variant_lookup(changed, "IsEnabled", "b", &on) && on) ||
         (g_variant_lookup(changed, "ScreenReaderEnabled", "b", &on) && on)))
        impl->enable();
    g_variant_unref(changed);
    g_variant_unref(invalidated);
}

}  // namespace

void AccessibilityBridge::Impl::enable() {
    // Repeated status signals end here.
    if (enabled) return;
    enabled = true;
    if (!bridge_up) {
        AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
        // These have to be set before atk_bridge_adaptor_init, which asks for the root and adds
        // its listeners through them.
        util->get_root = qv_util_get_root;
        util->get_toolkit_name = qv_util_toolkit_name;
        util->get_toolkit_version = qv_util_toolkit_version;
        util->add_global_event_listener = qv_util_add_listener;
        util->remove_global_event_listener = qv_util_remove_listener;
        util->add_key_event_listener = qv_util_add_key_listener;
        util->remove_key_event_listener = qv_util_remove_key_listener;
        root = static_cast<AtkObject*>(g_object_new(qv_root_get_type(), nullptr));
        atk_object_initialize(root, nullptr);
        // The signal types the bridge hooks must exist before it looks them up.
        g_type_class_unref(g_type_class_ref(qv_window_get_type()));
        g_type_class_unref(g_type_class_ref(qv_text_get_type()));
        g_type_class_unref(g_type_class_ref(qv_pressable_get_type()));
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
            log::warn("platform::accessibility", "the accessibility bus did not answer; no screen reader can read the windows");
            // Cleared so that a later status signal can try again.
            enabled = false;
            return;
        }
        bridge_up = true;
    }
    // Windows added earlier have only their root object so far. Recording and a new frame let
    // frame_drawn fill in the elements.
    for (auto& t : windows) {
        t->window->set_records_accessibility(true);
        t->window->refresh();
    }
    wake();
}

// Returns null, leaving the program to run with no bridge, when NO_AT_BRIDGE is 1 or there is no
// session bus to connect to. These checks come before the context is acquired or the thread
// started.
std::unique_ptr<AccessibilityBridge> AccessibilityBridge::start(App& app, std::function<void()> wake) {
    const char* off = std::getenv("NO_AT_BRIDGE");
    if (off && std::string_view(off) == "1") return nullptr;
    const char* session_address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session_address || !*session_address) return nullptr;
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session) {
        g_clear_error(&error);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->app = &app;
    impl->wake = std::move(wake);
    impl->session = session;
    impl->context = g_main_context_default();
    // The loop's thread owns the context until the destructor, as GLib requires of the thread that
    // prepares, queries, checks and dispatches it.
    g_main_context_acquire(impl->context);
    impl->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    the_bridge = impl.get();
    // Subscribed before the status is asked for, so a switch between the two still arrives. The
    // callback holds the bare Impl pointer, which stays the same when the unique_ptr moves; the
    // destructor unsubscribes before the Impl is freed.
    impl->status_subscription = g_dbus_connection_signal_subscribe(
        session, "org.a11y.Bus", "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/a11y/bus", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, status_changed, impl.get(), nullptr);
    Impl* raw = impl.get();
    impl->watcher = std::thread([raw] { raw->watch(); });
    if (status_enabled(session, "IsEnabled") || status_enabled(session, "ScreenReaderEnabled")) impl->enable();
    return std::unique_ptr<AccessibilityBridge>(new AccessibilityBridge(std::move(impl)));
}

AccessibilityBridge::AccessibilityBridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The watch thread is stopped first, since it uses the Impl's members. The windows go next, while
// the root and the_bridge are still there for the callbacks their events may cause.
AccessibilityBridge::~AccessibilityBridge() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->quit = true;
    }
    impl_->armed_cv.notify_all();
    // The thread may be waiting on the condition or in poll: the notify above ends the first, this
    // write the second.
    std::uint64_t one = 1;
    (void)!::write(impl_->stop_fd, &one, sizeof one);
    // Joined before the descriptor it polls is closed.
    if (impl_->watcher.joinable()) impl_->watcher.join();
    ::close(impl_->stop_fd);
    if (impl_->bridge_up) atk_bridge_adaptor_cleanup();
    while (!impl_->windows.empty()) remove_window(*impl_->windows.back()->window);
    if (impl_->status_subscription) g_dbus_connection_signal_unsubscribe(impl_->session, impl_->status_subscription);
    g_object_unref(impl_->session);
    g_main_context_release(impl_->context);
    the_bridge = nullptr;
}

// ---- windows and frames

void AccessibilityBridge::add_window(Window& window) {
    auto tree = std::make_unique<WindowTree>();
    tree->window = &window;
    tree->root = std::make_unique<Node>();
    tree->root->tree = tree.get();
    // Set before make_atk, which chooses the GObject type from it.
    tree->root->kind = Kind::window;
    window.set_records_accessibility(impl_->enabled);
    WindowTree* raw = tree.get();
    impl_->windows.push_back(std::move(tree));
    raw->root->atk = make_atk(raw->root.get());
    // Until the bridge is enabled there is no root to emit on; a client that comes later finds the
    // window through the root's list. The window is already in that list when the events go out,
    // so the index they carry can be looked up.
    if (impl_->enabled) {
        g_signal_emit_by_name(impl_->root, "children-changed::add", static_cast<guint>(impl_->windows.size() - 1),
                              raw->root->atk);
        g_signal_emit_by_name(raw->root->atk, "create");
    }
}

// The index is taken before the erase, and the window leaves the list before its events, so the
// root no longer offers it when listeners hear of the removal. A window the bridge does not list
// is ignored.
void AccessibilityBridge::remove_window(Window& window) {
    auto& ws = impl_->windows;
    auto it = std::find_if(ws.begin(), ws.end(), [&](auto& t) { return t->window == &window; });
    if (it == ws.end()) return;
    std::unique_ptr<WindowTree> tree = std::move(*it);
    auto index = static_cast<guint>(it - ws.begin());
    ws.erase(it);
    if (impl_->enabled) {
        g_signal_emit_by_name(tree->root->atk, "destroy");
        g_signal_emit_by_name(impl_->root, "children-changed::remove", index, tree->root->atk);
    }
    // The elements go before the root, because a top-level element finds its parent through it.
    for (auto& [path, node] : tree->nodes) drop_node(std::move(node));
    tree->nodes.clear();
    drop_node(std::move(tree->root));
}

bool AccessibilityBridge::active() const { return impl_->enabled; }

// Changes reach clients only from here, so they are announced once per drawn frame, not at the
// moment they are made.
void AccessibilityBridge::frame_drawn(Window& window) {
    if (!impl_->enabled) return;
    if (WindowTree* t = impl_->tree_of(window)) impl_->sync(*t);
}

// Sends only the events; the active state itself is read from the window whenever a client asks
// for the states.
void AccessibilityBridge::window_activated(Window& window, bool active) {
    if (!impl_->enabled) return;
    WindowTree* t = impl_->tree_of(window);
    if (!t) return;
    atk_object_notify_state_change(t->root->atk, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(t->root->atk, active ? "activate" : "deactivate");
}

// ---- GLib's main context inside the event loop

// Polls GLib's descriptors while the loop waits elsewhere. The set stays
// armed from one turn of the loop to the next, so a turn that finds nothing
// new costs no thread a wake-up; when a descriptor is ready the watch wakes
// the loop once and waits until the loop has handled it.
void AccessibilityBridge::Impl::watch() {
    for (;;) {
        std::vector<pollfd> set;
        {
            std::unique_lock lock(mutex);
            // Without the `fired` test a descriptor that is still ready would wake the loop again
            // and again before it had handled the first wake-up.
            armed_cv.wait(lock, [&] { return quit || (!armed.empty() && !fired); });
            if (quit) return;
            // A copy, so that the mutex is free while the thread sits in poll.
            set = armed;
        }
        // Added last, so its result is found at set.back().
        set.push_back({stop_fd, POLLIN, 0});
        int r = ::poll(set.data(), set.size(), -1);
        if (r < 0) continue;
        // Looked at before GLib's descriptors, since the set may be out of date. One that is still
        // armed and ready shows up again in the next poll.
        if (set.back().revents & POLLIN) {
            // The set changed (or the bridge stops): take it afresh.
            std::uint64_t drained;
            (void)!::read(stop_fd, &drained, sizeof drained);
            continue;
        }
        {
            std::lock_guard lock(mutex);
            fired = true;
        }
        // Called outside the lock, so before_wait can take the mutex as soon as the loop wakes.
        wake();
    }
}

// The first half of a turn of GLib's context; after_wait is the second half and uses the priority,
// count and descriptors left here. The result is the longest the loop may wait, and none means
// that GLib sets no limit.
std::optional<std::chrono::milliseconds> AccessibilityBridge::before_wait() {
    auto& im = *impl_;
    g_main_context_prepare(im.context, &im.priority);
    gint timeout = -1;
    if (im.fds.size() < 8) im.fds.resize(8);
    for (;;) {
        // The query returns how many entries it needs even when they do not fit: if it needs 11
        // and there is room for 8, the vector grows to 11 and the query runs again.
        im.nfds = g_main_context_query(im.context, im.priority, &timeout, im.fds.data(), static_cast<gint>(im.fds.size()));
        if (static_cast<std::size_t>(im.nfds) <= im.fds.size()) break;
        im.fds.resize(static_cast<std::size_t>(im.nfds));
    }
    bool changed = false, rearm = false;
    {
        std::lock_guard lock(im.mutex);
        bool same = im.armed.size() == static_cast<std::size_t>(im.nfds);
        for (int i = 0; same && i < im.nfds; ++i) {
            const GPollFD& f = im.fds[static_cast<std::size_t>(i)];
            same = im.armed[static_cast<std::size_t>(i)].fd == f.fd &&
                   im.armed[static_cast<std::size_t>(i)].events == static_cast<short>(f.events);
        }
        if (!same) {
            im.armed.clear();
            for (int i = 0; i < im.nfds; ++i) {
                const GPollFD& f = im.fds[static_cast<std::size_t>(i)];
                im.armed.push_back({f.fd, static_cast<short>(f.events), 0});
            }
            changed = true;
        }
        // What woke the loop was handled after the last wait.
        rearm = std::exchange(im.fired, false);
    }
    // The thread may be polling the old set; the write breaks that poll and makes it copy the new
    // one.
    if (changed) {
        std::uint64_t one = 1;
        (void)!::write(im.stop_fd, &one, sizeof one);
    }
    // Either change can satisfy the thread's condition: a set that is no longer empty, or `fired`
    // being cleared.
    if (changed || rearm) im.armed_cv.notify_one();
    if (timeout < 0) return std::nullopt;
    return std::chrono::milliseconds(timeout);
}

// Polls once more without waiting, because the watch thread's results stay in its own copy and
// GLib's check needs current ones. The dispatch runs callbacks such as status_changed on the
// loop's thread, which is what lets them touch the tree.
void AccessibilityBridge::after_wait() {
    auto& im = *impl_;
    std::vector<pollfd> set(static_cast<std::size_t>(im.nfds));
    for (int i = 0; i < im.nfds; ++i) {
        auto& f = im.fds[static_cast<std::size_t>(i)];
        set[static_cast<std::size_t>(i)] = {f.fd, static_cast<short>(f.events), 0};
    }
    if (!set.empty()) (void)::poll(set.data(), set.size(), 0);
    for (int i = 0; i < im.nfds; ++i)
        im.fds[static_cast<std::size_t>(i)].revents = static_cast<gushort>(set[static_cast<std::size_t>(i)].revents);
    if (g_main_context_check(im.context, im.priority, im.fds.data(), im.nfds)) g_main_context_dispatch(im.context);
}

}  // namespace platform

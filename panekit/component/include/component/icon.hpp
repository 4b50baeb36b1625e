#pragma once
// Icons: an SVG drawn in the current text colour (or a colour of its own),
// as large as the text beside it unless a size or the caller's style says
// otherwise. The kit's own icons are named by `IconName`; each lives at
// "icons/<kebab-case name>.svg" in the program's embedded assets, which
// `register_icons` fills (the kit's start-up calls it).
// A render-once component; the caller's style is applied last.

#include "component/size.hpp"
#include "platform/color.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/svg.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

enum class IconName : std::uint8_t {
    ALargeSmall,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Asterisk,
    Battery,
    BatteryCharging,
    BatteryFull,
    BatteryLow,
    BatteryMedium,
    BatteryWarning,
    Bell,
    BookOpen,
    Bot,
    Building2,
    Calendar,
    CaseSensitive,
    ChartPie,
    Check,
    ChevronDown,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    ChevronsUpDown,
    CircleCheck,
    CircleUser,
    CircleX,
    Close,
    Copy,
    Cpu,
    Dash,
    Delete,
    Ellipsis,
    EllipsisVertical,
    ExternalLink,
    Eye,
    EyeOff,
    File,
    FileText,
    Folder,
    FolderClosed,
    FolderOpen,
    Frame,
    GalleryVerticalEnd,
    Github,
    Globe,
    HardDrive,
    Heart,
    HeartOff,
    Inbox,
    Info,
    Inspector,  // drawn from "icons/frame-pointer.svg": a frame with a pointer on its corner
    LayoutDashboard,
    Loader,
    LoaderCircle,
    Map,
    Maximize,
    MemoryStick,
    Menu,
    Minimize,
    Minus,
    Moon,
    Network,
    Palette,
    PanelBottom,
    PanelBottomOpen,
    PanelLeft,
    PanelLeftClose,
    PanelLeftOpen,
    PanelRight,
    PanelRightClose,
    PanelRightOpen,
    Pause,
    Play,
    Plus,
    Redo,
    Redo2,
    Replace,
    ResizeCorner,
    RotateCw,
    Search,
    Settings,
    Settings2,
    SortAscending,
    SortDescending,
    SquareTerminal,
    Star,
    StarFill,
    StarOff,
    Sun,
    ThumbsDown,
    ThumbsUp,
    TriangleAlert,
    Undo,
    Undo2,
    User,
    WindowClose,
    WindowMaximize,
    WindowMinimize,
    WindowRestore
};

// The asset path of a kit icon, "icons/<stem>.svg".
std::string_view path(IconName name);
// Every kit icon, in declaration order.
std::span<const IconName> all_icon_names();

// An asset path, or SVG text.
class IconSource {
public:
    static IconSource Path(std::string path) { return IconSource(true, std::move(path)); }
    static IconSource Data(std::string svg) { return IconSource(false, std::move(svg)); }
    bool is_path() const { return is_path_; }
    const std::string& value() const { return *value_; }

private:
    IconSource(bool is_path, std::string value)
        : is_path_(is_path), value_(std::make_shared<const std::string>(std::move(value))) {}
    bool is_path_ = true;
    std::shared_ptr<const std::string> value_;
};

// Anything with a `path(name)` found by lookup names an icon.
template <class N>
concept IconNamed = requires(N n) {
    { path(n) } -> std::convertible_to<std::string_view>;
};

class Icon {
public:
    Icon() = default;  // an empty path, no colour, no size
    template <IconNamed N>
    static Icon build(N name) {
        return Icon().source(IconSource::Path(std::string(path(name))));
    }

    Icon source(IconSource s) && { source_ = std::move(s); return std::move(*this); }
    Icon color(platform::Hsla c) && { color_ = c; return std::move(*this); }
    Icon size(ComponentSize s) && { size_ = s; return std::move(*this); }
    // Turned about its centre.
    Icon rotate(float degrees) && { rotation_ = degrees; return std::move(*this); }
    Icon style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    const IconSource& icon_source() const { return source_; }

    // The SVG element: `color` or `fallback`; the text size unless the style
    // sets a width or height; `size` over both.
    platform::Svg into_svg(platform::Hsla fallback, float text_size, float rem_size) &&;

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    std::optional<float> rotation_;
    std::optional<ComponentSize> size_;
    IconSource source_ = IconSource::Path("");
    std::optional<platform::Hsla> color_;
};

// Adds the kit's icons to the application's embedded assets.
void register_icons(platform::App& app);

}  // namespace component

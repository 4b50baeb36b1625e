// The one definition of each registration the kit's component headers make.
#include "component/dock.hpp"
#include "component/input/search_panel.hpp"
#include "component/root.hpp"

#include "platform/action_registration.hpp"

PLATFORM_DEFINE_ACTION(root::Tab);
PLATFORM_DEFINE_ACTION(root::TabPrev);
PLATFORM_DEFINE_ACTION(dock::ClosePanel);
PLATFORM_DEFINE_ACTION(dock::ToggleZoom);
PLATFORM_DEFINE_ACTION(input::Tab);

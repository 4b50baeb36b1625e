// The one definition of each kit command's registration.
#include "base/actions.hpp"

#include "platform/action_registration.hpp"

// The names are fully qualified because the expansions stand at global scope, outside the
// commands' own namespaces. A command gets exactly one line here; repeating one would define the
// same registration a second time.
PLATFORM_DEFINE_ACTION(ui::Cancel);
PLATFORM_DEFINE_ACTION(ui::Confirm);
PLATFORM_DEFINE_ACTION(ui::SelectUp);
PLATFORM_DEFINE_ACTION(ui::SelectDown);
PLATFORM_DEFINE_ACTION(ui::SelectLeft);
PLATFORM_DEFINE_ACTION(ui::SelectRight);
PLATFORM_DEFINE_ACTION(ui::SelectFirst);
PLATFORM_DEFINE_ACTION(ui::SelectLast);
PLATFORM_DEFINE_ACTION(ui::SelectPageUp);
PLATFORM_DEFINE_ACTION(ui::SelectPageDown);
PLATFORM_DEFINE_ACTION(ui::SelectNextColumn);
PLATFORM_DEFINE_ACTION(ui::SelectPrevColumn);
PLATFORM_DEFINE_ACTION(number_input::Increment);
PLATFORM_DEFINE_ACTION(number_input::Decrement);

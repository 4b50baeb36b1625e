/*
 * Expands the action list twice, into one registration definition per type and into the table of
 * names, so a new list entry reaches both.
 */
#include "actions/actions.hpp"

#include "platform/action_registration.hpp"

#define QUORVEL_DEFINE_APP_ACTION(Ns, Name) PLATFORM_DEFINE_ACTION(Ns::Name);
QUORVEL_APP_ACTIONS(QUORVEL_DEFINE_APP_ACTION)
#undef QUORVEL_DEFINE_APP_ACTION

namespace quorvel {

// The table is built on the first call, and later calls return the same object.
const std::vector<std::string_view>& app_action_names() {
#define QUORVEL_APP_ACTION_NAME(Ns, Name) ::Ns::Name::action_name,
    static const std::vector<std::string_view> names{QUORVEL_APP_ACTIONS(QUORVEL_APP_ACTION_NAME)};
#undef QUORVEL_APP_ACTION_NAME
    return names;
}

}  // namespace quorvel

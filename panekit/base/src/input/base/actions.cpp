// The one definition of each text-input action's registration.
#include "base/input/actions.hpp"

#include "platform/action_registration.hpp"

#define QUORVEL_DEFINE_INPUT_ACTION(Name) PLATFORM_DEFINE_ACTION(input::Name);
QUORVEL_INPUT_UNIT_ACTIONS(QUORVEL_DEFINE_INPUT_ACTION)
#undef QUORVEL_DEFINE_INPUT_ACTION
PLATFORM_DEFINE_ACTION(input::Enter);

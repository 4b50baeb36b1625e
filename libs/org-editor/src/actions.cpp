// The one definition of each Org editor action's registration.
#include "org_editor/actions.hpp"

#include "platform/action_registration.hpp"

#define ORG_EDITOR_DEFINE_ACTION(Name) PLATFORM_DEFINE_ACTION(org_editor::Name);
ORG_EDITOR_EDITOR_ACTIONS(ORG_EDITOR_DEFINE_ACTION)
ORG_EDITOR_SHELL_ACTIONS(ORG_EDITOR_DEFINE_ACTION)
#undef ORG_EDITOR_DEFINE_ACTION

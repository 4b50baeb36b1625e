#pragma once

// The definition behind PLATFORM_REGISTER_ACTION: a library defines the
// registration of each action its headers register once, in one of its
// sources, at global scope:
//
//   PLATFORM_DEFINE_ACTION(input::MoveLeft);
//
// A registration without its definition fails to link, so none is lost. A
// source that registers an action of its own (a test, a demo) includes this
// header and needs no definition line.

#include "platform/action.hpp"

#include <string>
#include <typeinfo>

namespace platform {

template <class A>
bool register_action() {
    ActionRegistry::instance().add(std::string(A::action_name), typeid(A), &A::build);
    return true;
}

}  // namespace platform

#define PLATFORM_DEFINE_ACTION(Type) template bool platform::register_action<Type>()

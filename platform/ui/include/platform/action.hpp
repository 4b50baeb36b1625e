#pragma once

// Named actions. Each action type registers a builder under its name
// ("input::MoveLeft") before `main`, so key maps can name it. An action
// without data builds from any JSON value; one with data parses the value
// or refuses with "<name> cannot be built from JSON".
//
//   struct MoveLeft : platform::UnitAction<MoveLeft> { static constexpr auto action_name = "input::MoveLeft"; };
//   PLATFORM_REGISTER_ACTION(MoveLeft);
//   PLATFORM_DEFINE_ACTION(input::MoveLeft);   // once, in a source, at global scope
//
//   struct Enter : platform::DataAction<Enter> {
//       static constexpr auto action_name = "input::Enter";
//       bool secondary = false;
//       bool operator==(const Enter&) const = default;
//   };   // no `from_json`: refuses to build from JSON

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/json_fwd.hpp"
#include "platform/result.hpp"

namespace platform {

class Action {
public:
    virtual ~Action() = default;
    virtual std::string_view name() const = 0;
    virtual std::unique_ptr<Action> boxed_clone() const = 0;
    virtual bool equals(const Action& other) const = 0;
    std::type_index type() const { return typeid(*this); }
};

using BoxedAction = std::unique_ptr<Action>;
using ActionBuilder = std::function<Result<BoxedAction>(const json::Value& data)>;

// The process-wide table of action names, filled by static registration
// before `main` and read-only afterwards.
class ActionRegistry {
public:
    static ActionRegistry& instance();

    void add(std::string name, std::type_index type, ActionBuilder build);
    // "Unknown action" when the name is not registered, else the builder's result.
    Result<BoxedAction> build(std::string_view name, const json::Value& data) const;
    Result<BoxedAction> build(std::string_view name) const;  // with a null value
    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;  // sorted

private:
    struct Entry {
        std::type_index type;
        ActionBuilder build;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

template <class D>
class UnitAction : public Action {
public:
    std::string_view name() const override { return D::action_name; }
    BoxedAction boxed_clone() const override { return std::make_unique<D>(static_cast<const D&>(*this)); }
    bool equals(const Action& other) const override { return dynamic_cast<const D*>(&other) != nullptr; }
    static Result<BoxedAction> build(const json::Value&) { return BoxedAction(std::make_unique<D>()); }
};

template <class D>
class DataAction : public Action {
public:
    std::string_view name() const override { return D::action_name; }
    BoxedAction boxed_clone() const override { return std::make_unique<D>(static_cast<const D&>(*this)); }
    bool equals(const Action& other) const override {
        auto* o = dynamic_cast<const D*>(&other);
        return o && *o == static_cast<const D&>(*this);
    }
    static Result<BoxedAction> build(const json::Value& data) {
        if constexpr (requires { D::from_json(data); }) {
            Result<D> parsed = D::from_json(data);
            if (!parsed) return Error(std::string(D::action_name) + " cannot be built from JSON", parsed.error());
            return BoxedAction(std::make_unique<D>(std::move(parsed).value()));
        } else {
            return Error(std::string(D::action_name) + " cannot be built from JSON");
        }
    }
    // Lets the derived action default its own comparison.
    bool operator==(const DataAction&) const { return true; }
};

// Registration. PLATFORM_REGISTER_ACTION in a header names
// `register_action<Type>()` without defining it, so a source that includes the
// header compiles nothing of the action's builder, copy and comparison: the one
// definition comes from PLATFORM_DEFINE_ACTION(Type) in a source of the same
// library ("platform/action_registration.hpp"). A source that registers an
// action of its own includes that header too, where the template is defined.
template <class A>
bool register_action();

// Registers at static initialisation; use at namespace scope, with the
// action's unqualified name, in a header or in a source file that the program links.
#define PLATFORM_REGISTER_ACTION(Type) \
    [[maybe_unused]] inline const bool registered_action_##Type = ::platform::register_action<Type>()

// Action equality across types.
inline bool same_action(const Action& a, const Action& b) { return a.equals(b); }

}  // namespace platform

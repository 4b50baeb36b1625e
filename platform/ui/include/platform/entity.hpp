#pragma once

// Entity handles. An entity is state owned by the `App`; `Entity<T>` keeps it
// alive, `WeakEntity<T>` does not and fails quietly once it is gone. State is
// reached only through `read` and `update`, which the App guards so that a
// nested update of the same entity is reported instead of aliasing.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <typeindex>

namespace platform {

class App;
template <class T>
class Context;

struct EntityId {
    std::uint64_t value = 0;
    std::string to_string() const { return "EntityId(" + std::to_string(value) + ")"; }
    auto operator<=>(const EntityId&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, EntityId id) { return out << id.to_string(); }

namespace detail {
struct EntityCell {
    App* app = nullptr;
    EntityId id;
    std::type_index type = typeid(void);
    std::shared_ptr<void> value;  // null while being built
    void* object = nullptr;
    bool updating = false;
    EntityCell() = default;
    EntityCell(const EntityCell&) = delete;
    EntityCell& operator=(const EntityCell&) = delete;
    ~EntityCell();
};
}  // namespace detail

template <class T>
class WeakEntity;

// Type-erased strong handle (views keep these).
class AnyEntity {
public:
    AnyEntity() = default;
    explicit AnyEntity(std::shared_ptr<detail::EntityCell> cell) : cell_(std::move(cell)) {}
    EntityId id() const { return cell_ ? cell_->id : EntityId{}; }
    std::type_index type() const { return cell_ ? cell_->type : std::type_index(typeid(void)); }
    explicit operator bool() const { return cell_ != nullptr; }
    const std::shared_ptr<detail::EntityCell>& cell() const { return cell_; }
    bool operator==(const AnyEntity& o) const { return cell_ == o.cell_; }

protected:
    std::shared_ptr<detail::EntityCell> cell_;
};

template <class T>
class Entity : public AnyEntity {
public:
    Entity() = default;
    explicit Entity(std::shared_ptr<detail::EntityCell> cell) : AnyEntity(std::move(cell)) {}

    WeakEntity<T> downgrade() const;

    // Reads the state; the state must not be being updated.
    const T& read(const App& app) const;
    // Runs `f(T&, Context<T>&)` with exclusive access; effects it queues are
    // delivered after the outermost update ends. A nested update of the same
    // entity is a programming error and stops the program with a message.
    template <class F>
    auto update(App& app, F&& f) const;
};

template <class T>
class WeakEntity {
public:
    WeakEntity() = default;
    explicit WeakEntity(std::weak_ptr<detail::EntityCell> cell, EntityId id) : cell_(std::move(cell)), id_(id) {}

    EntityId id() const { return id_; }
    std::optional<Entity<T>> upgrade() const {
        auto c = cell_.lock();
        if (!c || !c->value) return std::nullopt;
        return Entity<T>(std::move(c));
    }
    bool is_alive() const { return upgrade().has_value(); }
    // Result<R>: fails once the entity is gone (or still being built, or
    // already being updated) instead of running `f`.
    template <class F>
    auto update(App& app, F&& f) const;

private:
    std::weak_ptr<detail::EntityCell> cell_;
    EntityId id_;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
    return WeakEntity<T>(cell_, id());
}

}  // namespace platform

#pragma once
// The ordered queue of a window's managed notifications ("toasts"). Each entry
// keeps its notification's id, the entity that shows it, whether it is shown
// or closing, and when closing began. Closing happens once: closing an entry
// that is already closing changes nothing.
//
// Generic over the id and the notification type, which belong to the
// component layer. UI thread only, like the list that owns it.

#include "platform/dispatcher.hpp"
#include "platform/entity.hpp"

#include <optional>
#include <vector>

namespace base {

enum class ToastPhase { Shown, Closing };

template <class Id, class Note>
struct ManagedToast {
    Id id;
    platform::Entity<Note> notification;
    ToastPhase phase = ToastPhase::Shown;
    std::optional<platform::Instant> closing_since;
};

template <class Id, class Note>
class ToastManager {
public:
    using Toast = ManagedToast<Id, Note>;

    void push(Id id, platform::Entity<Note> notification) {
        toasts_.push_back(Toast{std::move(id), std::move(notification), ToastPhase::Shown, std::nullopt});
    }
    // The first entry with this id.
    Toast* find(const Id& id) {
        for (Toast& t : toasts_)
            if (t.id == id) return &t;
        return nullptr;
    }
    // Marks the first entry with this id closing at `now`; the entry when it
    // was shown until now, nothing when it is missing or already closing.
    Toast* begin_closing(const Id& id, platform::Instant now) {
        Toast* t = find(id);
        if (!t || t->phase == ToastPhase::Closing) return nullptr;
        t->phase = ToastPhase::Closing;
        t->closing_since = now;
        return t;
    }
    const std::vector<Toast>& toasts() const { return toasts_; }
    bool empty() const { return toasts_.empty(); }

private:
    std::vector<Toast> toasts_;
};

}  // namespace base

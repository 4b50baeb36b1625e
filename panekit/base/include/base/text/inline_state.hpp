#pragma once
// The selection state of one piece of rich text, shared between the node of the
// document that holds the text and the element of the view that draws it.
//
// Guarantees: every read and write takes the state's one mutex for that access
// only, so a state may be shared across threads; a fresh state has no selection,
// an empty text and no excluded ranges. The document model only creates states
// and reads them; the view writes the text and the selection on every frame.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {

// A half-open byte range [start, end) into some UTF-8 text.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
    std::size_t length() const { return end > start ? end - start : 0; }
    bool empty() const { return end <= start; }
};

// Immutable text shared between copies. Where the model says a text is
// optional, a null pointer means "unset".
using SharedText = std::shared_ptr<const std::string>;
SharedText share_text(std::string text);
// The shared empty text (one object for the whole program).
const SharedText& empty_text();
// The text, or "" for a null pointer.
inline const std::string& text_of(const SharedText& text) {
    static const std::string empty;
    return text ? *text : empty;
}
// Equal when both are unset or both hold equal texts.
bool same_text(const SharedText& a, const SharedText& b);

class InlineState {
public:
    struct Fields {
        std::optional<ByteRange> selection;
        std::vector<ByteRange> excluded;  // sorted; left out of copied text
        SharedText text = empty_text();
    };

    InlineState() = default;
    explicit InlineState(SharedText text);
    InlineState(const InlineState&) = delete;
    InlineState& operator=(const InlineState&) = delete;

    std::optional<ByteRange> selection() const;
    void set_selection(std::optional<ByteRange> selection);
    SharedText text() const;
    void set_text(SharedText text);
    std::vector<ByteRange> excluded() const;
    void set_excluded(std::vector<ByteRange> excluded);

    // The text from `start` to `end` without the excluded ranges. Offsets past
    // the end are clamped; they are expected on character boundaries.
    std::string text_for_copy(std::size_t start, std::size_t end) const;

    // What the view's element laid out for this text, kept between frames so
    // an unchanged text is not shaped again; one kind of record at a time (a
    // record of another type replaces it). The model never reads it.
    template <class T>
    std::shared_ptr<T> layout_cache() {
        const std::lock_guard lock(mutex_);
        if (!layout_cache_ || cache_type_ != typeid(T)) {
            layout_cache_ = std::make_shared<T>();
            cache_type_ = typeid(T);
        }
        return std::static_pointer_cast<T>(layout_cache_);
    }

    // Runs `f` with the fields while holding the lock, for a read and write
    // that must not be split. `f` must not touch another state.
    template <class F>
    decltype(auto) with_fields(F&& f) {
        const std::lock_guard lock(mutex_);
        return f(fields_);
    }
    template <class F>
    decltype(auto) with_fields(F&& f) const {
        const std::lock_guard lock(mutex_);
        return f(static_cast<const Fields&>(fields_));
    }

private:
    mutable std::mutex mutex_;
    Fields fields_;
    std::shared_ptr<void> layout_cache_;
    std::type_index cache_type_ = typeid(void);
};

using SharedInlineState = std::shared_ptr<InlineState>;
inline SharedInlineState fresh_inline_state() { return std::make_shared<InlineState>(); }

}  // namespace base

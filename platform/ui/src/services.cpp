/*
 * Records what a caller asks of the clipboard and the file dialogs, and answers dialogs from
 * queues filled beforehand. A dialog call stores its request, takes one answer and runs the
 * callback before it returns, so nothing here waits for a user. fake_services puts new fakes into
 * each bundle it returns.
 */
#include "platform/services.hpp"

#include "platform/unicode.hpp"

namespace platform {

void FakeClipboard::write_text(std::string text) {
    // The repair comes before both stores, so the history and the current text hold the same valid
    // UTF-8.
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    writes.push_back(text);
    text_ = std::move(text);
}

namespace {
// The next queued answer: a queued none, or an empty queue, is a cancel.
template <class T>
DialogAnswer<T> next_answer(std::vector<std::optional<T>>& queue, bool unavailable) {
    // Checked before the queue is touched, so queued answers stay for a later call.
    if (unavailable) return DialogAnswer<T>::unavailable();
    if (queue.empty()) return DialogAnswer<T>::cancelled();
    // The value leaves the queue without a moved-from optional in between.
    bool chosen = queue.front().has_value();
    DialogAnswer<T> answer = DialogAnswer<T>::cancelled();
    if (chosen) answer = DialogAnswer<T>::chosen(std::move(*queue.front()));
    // A queued none is used up like a value: with none and then a path queued, the first call
    // cancels and the second chooses the path.
    queue.erase(queue.begin());
    return answer;
}
}  // namespace

void FakeFileDialogs::prompt_for_paths(OpenDialogOptions options, std::function<void(PathsAnswer)> done) {
    open_requests.push_back(options);
    done(next_answer(open_answers, unavailable));
}

void FakeFileDialogs::prompt_for_new_path(std::string directory, std::string suggested_name,
                                          std::function<void(PathAnswer)> done) {
    save_requests.push_back({std::move(directory), std::move(suggested_name)});
    done(next_answer(save_answers, unavailable));
}

Services fake_services() {
    Services s;
    s.clipboard = std::make_shared<FakeClipboard>();
    s.url_opener = std::make_shared<FakeUrlOpener>();
    s.file_dialogs = std::make_shared<FakeFileDialogs>();
    s.trash = std::make_shared<FakeTrash>();
    s.notifications = std::make_shared<FakeSystemNotifications>();
    return s;
}

}  // namespace platform

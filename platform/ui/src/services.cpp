#include "platform/services.hpp"

#include "platform/unicode.hpp"

namespace platform {

void FakeClipboard::write_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    writes.push_back(text);
    text_ = std::move(text);
}

void FakeFileDialogs::prompt_for_paths(OpenDialogOptions options,
                                       std::function<void(std::optional<std::vector<std::string>>)> done) {
    open_requests.push_back(options);
    std::optional<std::vector<std::string>> answer;
    if (!open_answers.empty()) {
        answer = std::move(open_answers.front());
        open_answers.erase(open_answers.begin());
    }
    done(std::move(answer));
}

void FakeFileDialogs::prompt_for_new_path(std::string directory, std::string suggested_name,
                                          std::function<void(std::optional<std::string>)> done) {
    save_requests.push_back({std::move(directory), std::move(suggested_name)});
    std::optional<std::string> answer;
    if (!save_answers.empty()) {
        answer = std::move(save_answers.front());
        save_answers.erase(save_answers.begin());
    }
    done(std::move(answer));
}

Services fake_services() {
    Services s;
    s.clipboard = std::make_shared<FakeClipboard>();
    s.url_opener = std::make_shared<FakeUrlOpener>();
    s.file_dialogs = std::make_shared<FakeFileDialogs>();
    s.trash = std::make_shared<FakeTrash>();
    return s;
}

}  // namespace platform

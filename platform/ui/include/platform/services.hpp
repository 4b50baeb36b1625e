#pragma once

// System services behind interfaces, with recording fakes for tests:
// the clipboard (plain text only), opening URLs and files, the desktop's
// notification centre, and the platform's preferences the layer reads.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets.hpp"

namespace platform {

class App;

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::optional<std::string> read_text() = 0;
    virtual void write_text(std::string text) = 0;
    // The primary selection, where X desktops keep the text last selected (a
    // middle click pastes it); none where the system has no such thing.
    virtual std::optional<std::string> read_primary() { return std::nullopt; }
    virtual void write_primary(std::string) {}
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open_url(const std::string& url) = 0;
};

// The system's open and save dialogs; the answer comes back through the
// callback.
struct OpenDialogOptions {
    bool files = true;
    bool directories = false;
    bool multiple = false;
};

// `unavailable`: no dialog can be shown on this system (its dialog program is
// missing or would not start); the caller asks in the minibuffer instead.
enum class DialogStatus { chosen, cancelled, unavailable };

template <class T>
struct DialogAnswer {
    DialogStatus status = DialogStatus::cancelled;
    T value{};  // set when chosen

    static DialogAnswer chosen(T v) { return {DialogStatus::chosen, std::move(v)}; }
    static DialogAnswer cancelled() { return {}; }
    static DialogAnswer unavailable() { return {DialogStatus::unavailable, {}}; }
    bool is_chosen() const { return status == DialogStatus::chosen; }
    bool is_unavailable() const { return status == DialogStatus::unavailable; }
};
using PathsAnswer = DialogAnswer<std::vector<std::string>>;
using PathAnswer = DialogAnswer<std::string>;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual void prompt_for_paths(OpenDialogOptions options, std::function<void(PathsAnswer)> done) = 0;
    virtual void prompt_for_new_path(std::string directory, std::string suggested_name,
                                     std::function<void(PathAnswer)> done) = 0;
};

class Trash {
public:
    virtual ~Trash() = default;
    // An error text on failure.
    virtual std::optional<std::string> move_to_trash(const std::string& path) = 0;
};

// A click on a notification this program posted to the desktop's
// notification centre; `identifier` is the identifier it was posted with.
struct NotificationResponse {
    std::string identifier;
};

// The desktop's notification centre. Responses reach the one installed
// handler on the UI thread.
class SystemNotifications {
public:
    using ResponseHandler = std::function<void(const NotificationResponse&, App&)>;
    virtual ~SystemNotifications() = default;
    // Removes a delivered notification; an unknown identifier is ignored.
    virtual void remove_delivered(const std::string& identifier) = 0;
    // Brings the application in front of the others.
    virtual void activate_application() = 0;
    // Replaces the handler of responses.
    virtual void set_response_handler(ResponseHandler handler) = 0;
};

struct SystemPreferences {
    bool scrollbars_hide_automatically = true;
    bool dark_appearance = false;
};

struct Services {
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<UrlOpener> url_opener;
    std::shared_ptr<FileDialogs> file_dialogs;
    std::shared_ptr<Trash> trash;
    std::shared_ptr<SystemNotifications> notifications;
    std::shared_ptr<EmbeddedAssets> assets = std::make_shared<EmbeddedAssets>();
    SystemPreferences preferences;
};

// Keeps the last written item; invalid UTF-8 is stored mended so readers never see it.
class FakeClipboard final : public Clipboard {
public:
    std::optional<std::string> read_text() override { return text_; }
    void write_text(std::string text) override;
    std::vector<std::string> writes;  // every write, in order
    std::optional<std::string> read_primary() override { return primary; }
    void write_primary(std::string text) override { primary = std::move(text); }
    std::optional<std::string> primary;  // the primary selection, as last written

private:
    std::optional<std::string> text_;
};

class FakeUrlOpener final : public UrlOpener {
public:
    void open_url(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Answers every dialog with the next queued answer (a queued none, or an
// empty queue, is a cancel); with `unavailable` set, every dialog answers
// that it cannot be shown, as on a system without a dialog program.
class FakeFileDialogs final : public FileDialogs {
public:
    void prompt_for_paths(OpenDialogOptions options, std::function<void(PathsAnswer)> done) override;
    void prompt_for_new_path(std::string directory, std::string suggested_name,
                             std::function<void(PathAnswer)> done) override;
    bool unavailable = false;
    std::vector<std::optional<std::vector<std::string>>> open_answers;
    std::vector<std::optional<std::string>> save_answers;
    std::vector<OpenDialogOptions> open_requests;
    std::vector<std::pair<std::string, std::string>> save_requests;  // (directory, suggested name)
};

class FakeTrash final : public Trash {
public:
    std::optional<std::string> move_to_trash(const std::string& path) override {
        trashed.push_back(path);
        return std::nullopt;
    }
    std::vector<std::string> trashed;
};

// Records what was asked of it; `respond` plays a click on a notification.
class FakeSystemNotifications final : public SystemNotifications {
public:
    void remove_delivered(const std::string& identifier) override { removed.push_back(identifier); }
    void activate_application() override { ++activations; }
    void set_response_handler(ResponseHandler h) override { handler = std::move(h); }
    // Hands the response to the installed handler; nothing without one.
    void respond(const std::string& identifier, App& app) {
        if (handler) handler(NotificationResponse{identifier}, app);
    }
    std::vector<std::string> removed;
    int activations = 0;
    ResponseHandler handler;
};

// Fakes for every service: what a new App starts with.
Services fake_services();

}  // namespace platform

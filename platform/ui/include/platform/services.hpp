#pragma once

// System services behind interfaces, with recording fakes for tests:
// the clipboard (plain text only), opening URLs and files, and the
// platform's preferences the layer reads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::optional<std::string> read_text() = 0;
    virtual void write_text(std::string text) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open_url(const std::string& url) = 0;
};

struct SystemPreferences {
    bool scrollbars_hide_automatically = true;
    bool dark_appearance = false;
};

struct Services {
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<UrlOpener> url_opener;
    SystemPreferences preferences;
};

// Keeps the last written item; invalid UTF-8 is stored mended so readers never see it.
class FakeClipboard final : public Clipboard {
public:
    std::optional<std::string> read_text() override { return text_; }
    void write_text(std::string text) override;
    std::vector<std::string> writes;  // every write, in order

private:
    std::optional<std::string> text_;
};

class FakeUrlOpener final : public UrlOpener {
public:
    void open_url(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Fakes for every service: what a new App starts with.
Services fake_services();

}  // namespace platform

// Date labels and one-line summaries of the folder pane's file rows.
#include "file_tree/file_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "org_core/file_form.hpp"
#include "org_core/org_ops/inline_markup.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

constexpr std::size_t summary_stop_after = 499;

}  // namespace

std::string date_label(std::uint64_t seconds) {
    // Days since 1970-01-01 to a proleptic Gregorian date, in eras of 400 years
    // counted from 0000-03-01.
    std::int64_t z = static_cast<std::int64_t>(seconds / 86400) + 719468;
    std::int64_t era = z / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned day = doy - (153 * mp + 2) / 5 + 1;
    unsigned month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    auto two = [](unsigned v) {
        std::string s(2, '0');
        s[0] = static_cast<char>('0' + v / 10 % 10);
        s[1] = static_cast<char>('0' + v % 10);
        return s;
    };
    return two(month) + "/" + two(day) + "/" + two(static_cast<unsigned>(year % 100));
}

namespace {

// The line at `pos` without its terminator (and a CR before it); `pos` moves past it.
std::string_view next_line(std::string_view text, std::size_t& pos) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool is_line(std::string_view line, std::string_view lower_word) {
    return platform::unicode::ascii_lower(platform::unicode::trim(line)) == lower_word;
}

// Where the text goes on after the property drawer whose ":PROPERTIES:" line
// ended at `pos`: after its ":END:" line; none when it is never closed.
std::optional<std::size_t> after_drawer(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        if (is_line(next_line(text, pos), ":end:")) return pos;
    }
    return std::nullopt;
}

// Links as their text shows them: the description, else the target.
std::string without_link_brackets(std::string_view line) {
    std::string out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t open = line.find("[[", pos);
        const std::size_t close = open == std::string_view::npos ? open : line.find("]]", open + 2);
        if (close == std::string_view::npos) break;
        // "[[" inside is a link opened later: this one was never closed.
        if (const std::size_t again = line.find("[[", open + 2); again < close) {
            out.append(line.substr(pos, again - pos));
            pos = again;
            continue;
        }
        out.append(line.substr(pos, open - pos));
        const std::string_view inside = line.substr(open + 2, close - open - 2);
        const std::size_t split = inside.find("][");
        out.append(split == std::string_view::npos ? inside : inside.substr(split + 2));
        pos = close + 2;
    }
    out.append(line.substr(std::min(pos, line.size())));
    return out;
}

// Export snippets ("@@html:<b>@@") and HTML tags ("<br/>", "</span>") are
// markup for other programs: dropped. A "<" not opening a tag stays.
std::string without_markup_tags(std::string_view line) {
    std::string out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line.compare(pos, 2, "@@") == 0) {
            const std::size_t colon = line.find(':', pos + 2);
            const std::size_t end = colon == std::string_view::npos ? colon : line.find("@@", colon);
            if (end != std::string_view::npos) {
                const std::string_view backend = line.substr(pos + 2, colon - pos - 2);
                if (!backend.empty() && std::all_of(backend.begin(), backend.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
                    })) {
                    pos = end + 2;
                    continue;
                }
            }
        }
        if (line[pos] == '<') {
            const std::size_t name = pos + 1 + (pos + 1 < line.size() && line[pos + 1] == '/');
            const std::size_t end = line.find('>', pos);
            if (name < line.size() && std::isalpha(static_cast<unsigned char>(line[name])) && end != std::string_view::npos &&
                line.substr(pos + 1, end - pos - 1).find('<') == std::string_view::npos) {
                pos = end + 1;
                continue;
            }
        }
        out.push_back(line[pos++]);
    }
    return out;
}

// A line of the note as text a row can show: links as their descriptions,
// no markup tags, no emphasis markers.
std::string summary_text(std::string_view line) {
    std::string text = without_markup_tags(without_link_brackets(line));
    std::vector<bool> marker(text.size(), false);
    for (const org_ops::EmphasisSpan& span : org_ops::compute_inline_emphasis_ranges(text)) {
        marker[span.start] = true;
        marker[span.end - 1] = true;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!marker[i]) out.push_back(text[i]);
    return std::string(platform::unicode::trim(out));
}

}  // namespace

std::optional<std::string> summary_of_text(std::string_view text) {
    if (text.starts_with(document::byte_order_mark)) text.remove_prefix(document::byte_order_mark.size());
    std::string summary;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (summary.size() > summary_stop_after) break;
        std::string_view line = next_line(text, pos);
        if (!platform::unicode::is_valid_utf8(line)) break;
        line = platform::unicode::trim(line);
        if (line.empty()) continue;
        if (line.size() > 1 && (line.starts_with("#+") || line.starts_with("# "))) continue;
        // Properties are no text: a note's ID drawer would open every summary.
        if (is_line(line, ":properties:")) {
            if (auto after = after_drawer(text, pos)) {
                pos = *after;
                continue;
            }
        }
        std::size_t start = line.find_first_not_of("* ");
        if (start == std::string_view::npos) continue;
        const std::string shown = summary_text(line.substr(start));
        if (shown.empty()) continue;
        if (!summary.empty()) summary += ' ';
        summary.append(shown);
    }
    if (summary.empty()) return std::nullopt;
    return summary;
}

std::optional<std::string> title_of_text(std::string_view text) {
    constexpr std::string_view keyword = "#+title:";
    // A byte-order mark before the first line must not hide its keyword.
    if (text.starts_with(document::byte_order_mark)) text.remove_prefix(document::byte_order_mark.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view line = next_line(text, pos);
        if (line.size() < keyword.size() || platform::unicode::ascii_lower(line.substr(0, keyword.size())) != keyword)
            continue;
        std::string_view title = platform::unicode::trim(line.substr(keyword.size()));
        if (!title.empty() && platform::unicode::is_valid_utf8(title)) return std::string(title);
    }
    return std::nullopt;
}

std::optional<std::string> read_regular_file_prefix(const platform::fs::Path& path, std::size_t max,
                                                    std::int64_t* mtime_seconds, OpenedStamp* opened) {
    // Non-blocking open, then the kind of what was opened: a FIFO put in the
    // file's place after a listing must not block the UI thread.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    if (mtime_seconds) *mtime_seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    if (opened)
        *opened = {static_cast<std::int64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    std::string out;
    std::size_t want = max;
    // One byte beyond the size shows the end without a second buffer.
    if (info.st_size >= 0 && static_cast<std::size_t>(info.st_size) < want) want = static_cast<std::size_t>(info.st_size) + 1;
    out.resize(want);
    std::size_t got = 0;
    while (got < max) {
        if (got == out.size()) out.resize(std::min(max, out.size() * 2 + 4096));
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

NoteHead read_note_head(const platform::fs::Path& path, std::int64_t* mtime_seconds) {
    auto head = read_regular_file_prefix(path, summary_read_cap, mtime_seconds);
    if (!head) return {};
    if (head->size() == summary_read_cap) {
        // The cap may cut the last character in two; that is not bad text.
        if (auto bad = platform::unicode::first_invalid_utf8(*head); bad && head->size() - *bad < 4) head->resize(*bad);
    }
    return NoteHead{title_of_text(*head), summary_of_text(*head)};
}

std::optional<std::string> read_summary(const platform::fs::Path& path, std::int64_t* mtime_seconds) {
    return read_note_head(path, mtime_seconds).summary;
}

}  // namespace quorvel

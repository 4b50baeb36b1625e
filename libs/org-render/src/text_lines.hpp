#pragma once
// Line handling shared by the Org-text passes: cutting a text into lines,
// writing them back, and telling which lines belong to a source or example
// block (the code that must reach the writer as it was typed).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace preview::lines {

// Calls f(line) for every line: cut at line feeds, a carriage return before
// the line feed dropped with it; a final line feed starts no further line.
template <class F>
void for_each(std::string_view text, F&& f) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (nl != std::string_view::npos && end > pos && text[end - 1] == '\r') --end;
        f(text.substr(pos, end - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

// White space trimmed as platform::unicode does it, without decoding when the
// ends are plain ASCII (the common case on every line).
std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);

// Lines split once into a list, for passes that look ahead.
std::vector<std::string_view> split(std::string_view text);

inline bool ends_with_newline(std::string_view text) { return !text.empty() && text.back() == '\n'; }

// Lines joined by line feeds, one more at the end when the input had one.
class Joined {
public:
    explicit Joined(std::size_t reserve) { out_.reserve(reserve + 16); }
    void line(std::string_view line) {
        if (!first_) out_ += '\n';
        first_ = false;
        out_ += line;
    }
    std::string& current() {
        if (!first_) out_ += '\n';
        first_ = false;
        return out_;
    }
    std::string finish(bool input_ended_with_newline) {
        if (input_ended_with_newline) out_ += '\n';
        return std::move(out_);
    }

private:
    std::string out_;
    bool first_ = true;
};

// Whether a line opens or closes a source or example block: the line without
// its leading white space, letter case ignored, begins with the delimiter.
bool opens_block(std::string_view line);
bool closes_block(std::string_view line);

// One in-block flag, no nesting: a begin line sets it, an end line clears it.
class BlockTracker {
public:
    // True for block delimiter lines and lines inside a block: those are
    // copied as written.
    bool verbatim(std::string_view line) {
        if (opens_block(line)) {
            in_block_ = true;
            return true;
        }
        if (closes_block(line)) {
            in_block_ = false;
            return true;
        }
        return in_block_;
    }
    bool in_block() const { return in_block_; }

private:
    bool in_block_ = false;
};

// Byte ranges (start, end) of the verbatim lines of a text (delimiters and
// block contents, line ends included), in order and not overlapping.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
};
std::vector<Range> verbatim_ranges(std::string_view text);

// Walks increasing offsets through sorted ranges: whether each lies in one.
class RangeCursor {
public:
    explicit RangeCursor(const std::vector<Range>& ranges) : ranges_(ranges) {}
    bool contains(std::size_t offset) {
        while (next_ < ranges_.size() && ranges_[next_].end <= offset) ++next_;
        return next_ < ranges_.size() && ranges_[next_].start <= offset;
    }

private:
    const std::vector<Range>& ranges_;
    std::size_t next_ = 0;
};

// Every occurrence of `needle` (not empty) replaced, left to right.
std::string replace_literal(std::string_view text, std::string_view needle, std::string_view replacement);

// ASCII case-insensitive prefix test.
bool starts_with_ci(std::string_view text, std::string_view prefix);

}  // namespace preview::lines

#pragma once
// The diagnostics of a code editor, tied to one snapshot of its text and kept
// ordered by start. Every edit resets the set, so entries never move with the text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/input/editor/lsp_types.hpp"

namespace input {

enum class DiagnosticSeverity : std::uint8_t { Hint = 0, Error = 1, Warning = 2, Information = 3 };

struct DiagnosticEntry {
    ByteRange range;
    lsp::Range lsp_range;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    std::optional<std::string> code;
    std::optional<std::string> code_description;  // URL
    std::optional<std::string> source;
    std::string message;
    std::optional<std::vector<lsp::DiagnosticRelatedInformation>> related_information;
    std::optional<std::vector<lsp::DiagnosticTag>> tags;
    std::optional<nlohmann::json> data;
};

class DiagnosticSet {
public:
    explicit DiagnosticSet(Rope text = {}) : text_(std::move(text)) {}

    void reset(Rope text);
    // Replaces the entries; each byte range is taken from its protocol range in
    // this set's text (positions beyond the text are clamped to it).
    void set_entries(std::vector<DiagnosticEntry> entries);

    // Entries overlapping the range (start < r.end and end > r.start), in start order.
    std::vector<const DiagnosticEntry*> range(ByteRange r) const;
    // The first entry, in start order, with start <= offset < end.
    const DiagnosticEntry* for_offset(std::size_t offset) const;

    const Rope& text() const { return text_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    Rope text_;
    std::vector<DiagnosticEntry> entries_;  // by start
    std::vector<std::size_t> max_end_;      // max_end_[i]: largest end among entries_[0..=i]
};

}  // namespace input

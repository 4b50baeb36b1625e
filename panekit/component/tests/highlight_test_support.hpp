#pragma once
// Helpers for highlighter tests: a resolver that gives every capture name its
// own style, and edits of a rope with their tree-sitter edit records.

#include "component/highlighter/capture_name_resolver.hpp"
#include "component/highlighter/highlighter.hpp"

#include <map>
#include <string>
#include <vector>

namespace highlight_test {

using NameResolver = highlighter::CaptureNameResolver;

// The capture name that styles the first byte of `needle` in `text`.
inline std::string capture_at(const highlighter::SyntaxHighlighter& h, const NameResolver& resolver,
                              const std::string& text, const std::string& needle, std::size_t nth = 0) {
    std::size_t at = text.find(needle);
    while (nth-- > 0 && at != std::string::npos) at = text.find(needle, at + 1);
    if (at == std::string::npos) return "<missing>";
    auto segments = h.styles({at, at + needle.size()}, resolver);
    return resolver.name_of(segments.front().second);
}

inline TSInputEdit replace(platform::Rope& rope, std::size_t start, std::size_t end, std::string_view text) {
    TSInputEdit edit{};
    edit.start_byte = static_cast<uint32_t>(start);
    edit.old_end_byte = static_cast<uint32_t>(end);
    edit.new_end_byte = static_cast<uint32_t>(start + text.size());
    edit.start_point = highlighter::point_at(rope, start);
    edit.old_end_point = highlighter::point_at(rope, end);
    rope.replace(start, end, text);
    edit.new_end_point = highlighter::point_at(rope, start + text.size());
    return edit;
}

inline highlighter::SyntaxHighlighter highlighted(std::string_view language, std::string_view text) {
    auto h = highlighter::SyntaxHighlighter::make(language);
    h.update(std::nullopt, platform::Rope(text));
    return h;
}

inline std::vector<std::string> layer_languages(const highlighter::SyntaxHighlighter& h) {
    std::vector<std::string> out;
    for (const auto& layer : h.injection_layers()) out.push_back(layer.language);
    return out;
}

}  // namespace highlight_test

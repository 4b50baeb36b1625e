/*
 * Defines plain value types that carry requests and answers between the editor and the provider
 * interfaces, with no behaviour or shared state of their own. Context structs go out with a
 * request; the response, hover, link, action, token and colour structs come back as task results.
 * Both completion kinds may answer in either of two shapes, and an accessor function for each
 * reduces them to one item vector. Optional members separate "not given" from an empty value.
 */
#pragma once
// The few Language Server Protocol messages the code editor exchanges with its
// providers, under the protocol's own names. Positions count Unicode scalar
// values within a line (see rope_ext.hpp), never UTF-16 units.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/input/rope_ext.hpp"

namespace lsp {

using Position = input::Position;

// Follows the protocol in excluding `end`, so equal ends mark an insertion point. An emoji outside
// the 16-bit range advances a column by 1 here but by 2 in UTF-16, so columns relayed to or from a
// server using UTF-16 need converting.
struct Range {
    Position start;
    Position end;
    bool operator==(const Range&) const = default;
};

struct Location {
    std::string uri;
    Range range;
    bool operator==(const Location&) const = default;
};

struct TextEdit {
    Range range;
    std::string new_text;
    bool operator==(const TextEdit&) const = default;
};

struct InsertReplaceEdit {
    std::string new_text;
    Range insert;
    Range replace;
    bool operator==(const InsertReplaceEdit&) const = default;
};

// The values are the protocol's numbers, counted on from Text = 1 to TypeParameter = 25; inserting
// or reordering a name shifts all those after it.
enum class CompletionItemKind : std::uint8_t {
    Text = 1, Method, Function, Constructor, Field, Variable, Class, Interface, Module, Property, Unit, Value,
    Enum, Keyword, Snippet, Color, File, Reference, Folder, EnumMember, Constant, Struct, Event, Operator,
    TypeParameter,
};

struct CompletionItem {
    std::string label;
    std::optional<CompletionItemKind> kind;
    std::optional<std::string> detail;
    std::optional<std::string> documentation;
    std::optional<std::string> sort_text;
    std::optional<std::string> filter_text;
    std::optional<std::string> insert_text;
    std::optional<std::variant<TextEdit, InsertReplaceEdit>> text_edit;
    std::optional<nlohmann::json> data;
    bool deprecated = false;  // drawn struck through
};

struct CompletionList {
    bool is_incomplete = false;
    std::vector<CompletionItem> items;
};

// A plain list of items, or a completion list with its items.
using CompletionResponse = std::variant<std::vector<CompletionItem>, CompletionList>;
// The items live inside the response, whichever alternative it holds, so keep it alive while using
// the reference. `is_incomplete` is not passed on; read it from the variant.
const std::vector<CompletionItem>& completion_items(const CompletionResponse& response);

enum class CompletionTriggerKind : std::uint8_t { Invoked = 1, TriggerCharacter = 2, TriggerForIncompleteCompletions = 3 };

struct CompletionContext {
    CompletionTriggerKind trigger_kind = CompletionTriggerKind::Invoked;
    std::optional<std::string> trigger_character;
};

enum class InlineCompletionTriggerKind : std::uint8_t { Invoked = 1, Automatic = 2 };

struct SelectedCompletionInfo {
    Range range;
    std::string text;
};

struct InlineCompletionContext {
    InlineCompletionTriggerKind trigger_kind = InlineCompletionTriggerKind::Automatic;
    std::optional<SelectedCompletionInfo> selected_completion_info;
};

struct InlineCompletionItem {
    std::string insert_text;
    std::optional<std::string> filter_text;
    std::optional<Range> range;
};

struct InlineCompletionList {
    std::vector<InlineCompletionItem> items;
};

using InlineCompletionResponse = std::variant<std::vector<InlineCompletionItem>, InlineCompletionList>;
const std::vector<InlineCompletionItem>& inline_completion_items(const InlineCompletionResponse& response);

struct Hover {
    std::string contents;  // markdown or plain text
    std::optional<Range> range;
};

struct LocationLink {
    std::optional<Range> origin_selection_range;
    std::string target_uri;
    Range target_range;
    Range target_selection_range;
};

struct WorkspaceEdit {
    // The protocol states all ranges of one document against its text before any edit. Inserting 3
    // characters at column 0 first would shift an edit meant for columns 5 to 7, so apply from the
    // last range to the first.
    std::map<std::string, std::vector<TextEdit>> changes;  // by document URI
};

struct CodeAction {
    std::string title;
    std::optional<std::string> kind;
    std::optional<WorkspaceEdit> edit;
    std::optional<bool> is_preferred;
    std::optional<nlohmann::json> data;
};

struct SemanticTokensLegend {
    std::vector<std::string> token_types;
    std::vector<std::string> token_modifiers;
};

// Five numbers per token: line delta, start delta, length, type, modifier bits.
struct SemanticTokens {
    std::optional<std::string> result_id;
    std::vector<std::uint32_t> data;
};

struct Color {
    // Channels run from 0 to 1 as in the protocol, unlike the packed 0xRRGGBBAA of highlight
    // styles; 1 corresponds to 0xFF there.
    float red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Color&) const = default;
};

struct ColorInformation {
    Range range;
    Color color;
    bool operator==(const ColorInformation&) const = default;
};

enum class DiagnosticTag : std::uint8_t { Unnecessary = 1, Deprecated = 2 };

struct DiagnosticRelatedInformation {
    Location location;
    std::string message;
};

}  // namespace lsp

/*
 * Parses rope text with tree-sitter under time limits, and compiles queries whose text predicates
 * are evaluated here. parse_rope feeds the parser chunk by chunk while a progress callback watches
 * the limits. Query::compile turns raw predicate steps into a list per pattern, and satisfies
 * later tests a match against that list, since the tree-sitter C library matches structure and
 * leaves predicates to its caller. Code that runs a cursor must therefore pass its matches through
 * satisfies, with the same text that was parsed.
 */
#include "component/highlighter/tree_sitter.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <time.h>

namespace highlighter {

Parser new_parser() { return Parser(ts_parser_new()); }

QueryCursor new_query_cursor() { return QueryCursor(ts_query_cursor_new()); }

// Counts the time the calling thread has actually run, so waiting is not charged. Two readings can
// be compared only if they come from the same thread.
std::chrono::nanoseconds thread_cpu_time() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

namespace {

// The chunk is stored here, not in a local of read_rope, because the parser goes on reading
// through the returned pointer after that function has returned.
struct RopeInput {
    const platform::Rope* text;
    platform::Rope::Chunk chunk;
};

const char* read_rope(void* payload, uint32_t byte_index, TSPoint, uint32_t* bytes_read) {
    auto* input = static_cast<RopeInput*>(payload);
    // A length of zero tells the parser that the input has ended.
    if (byte_index >= input->text->len()) {
        *bytes_read = 0;
        return "";
    }
    input->chunk = input->text->chunk_at(byte_index);
    // The parser may ask for a byte in the middle of a chunk. For a chunk that starts at 100 and
    // holds 50 bytes, index 120 gives local 20 and leaves 30 bytes to read.
    std::size_t local = byte_index - input->chunk.start;
    *bytes_read = static_cast<uint32_t>(input->chunk.text.size() - local);
    return input->chunk.text.data() + local;
}

struct ProgressState {
    const ParseLimits* limits;
    // Reading at the start of this parse; the budget is measured from here, not from the start of
    // the thread.
    std::chrono::nanoseconds cpu_start{};
    bool cancelled = false;
};

// Tree-sitter calls this now and then while parsing, and a true result stops the parse. The flag
// is also kept in the state so that parse_rope can report the reason for a missing tree.
bool on_progress(TSParseState* state) {
    auto* progress = static_cast<ProgressState*>(state->payload);
    // Limits that are not set are skipped. The first one exceeded ends the chain, so stop() is not
    // called once a time limit has run out.
    if (progress->limits->deadline && std::chrono::steady_clock::now() > *progress->limits->deadline) {
        progress->cancelled = true;
    } else if (progress->limits->cpu_budget &&
               thread_cpu_time() - progress->cpu_start > *progress->limits->cpu_budget) {
        progress->cancelled = true;
    } else if (progress->limits->stop && progress->limits->stop()) {
        progress->cancelled = true;
    }
    return progress->cancelled;
}

}  // namespace

// A null old_tree, or one holding no tree, means a full parse. For an incremental parse the edits
// must already be recorded in the old tree, or nodes would be reused at the wrong offsets. The
// returned Tree is empty when the parse was cancelled.
Tree parse_rope(TSParser* parser, const platform::Rope& text, const Tree* old_tree,
                const ParseLimits& limits, bool* cancelled) {
    RopeInput input{&text, {}};
    TSInput ts_input{&input, read_rope, TSInputEncodingUTF8, nullptr};
    // The clock is read only if there is a CPU budget to compare it with.
    ProgressState progress{&limits, limits.cpu_budget ? thread_cpu_time() : std::chrono::nanoseconds{}};
    TSParseOptions options{&progress, on_progress};
    TSTree* tree = ts_parser_parse_with_options(parser, old_tree && *old_tree ? old_tree->get() : nullptr,
                                                ts_input, options);
    if (cancelled) *cancelled = progress.cancelled;
    // A cancelled parse leaves state behind for resumption; unless asked to
    // keep it, the next parse starts afresh.
    if (progress.cancelled && !limits.resumable) ts_parser_reset(parser);
    return Tree(tree);
}

TSPoint point_at(const platform::Rope& text, std::size_t offset) {
    // An offset past the end counts as the end: 15 in a text of 10 bytes is handled as 10.
    offset = text.clip_offset(std::min(offset, text.len()), platform::Rope::Bias::Left);
    auto lc = text.offset_to_line_column(offset);
    return TSPoint{static_cast<uint32_t>(lc.line), static_cast<uint32_t>(lc.column)};
}

// Describes the change as one replacement of everything, for when the real edit is unknown. Going
// from 10 to 12 bytes gives start 0, old end 10 and new end 12. Each end point must be computed
// from its own text, since the line counts can differ.
TSInputEdit whole_text_edit(const platform::Rope& old_text, const platform::Rope& new_text) {
    TSInputEdit edit{};
    edit.start_byte = 0;
    edit.old_end_byte = static_cast<uint32_t>(old_text.len());
    edit.new_end_byte = static_cast<uint32_t>(new_text.len());
    edit.start_point = {0, 0};
    edit.old_end_point = point_at(old_text, old_text.len());
    edit.new_end_point = point_at(new_text, new_text.len());
    return edit;
}

std::string node_text(TSNode node, const platform::Rope& text) {
    std::size_t start = ts_node_start_byte(node);
    // The end is capped because a node may come from a tree that is longer than this text. A node
    // that is empty, or starts at or past the end, yields an empty string.
    std::size_t end = std::min<std::size_t>(ts_node_end_byte(node), text.len());
    if (start >= end) return {};
    return text.slice_string(start, end);
}

// ---- queries

struct Query::Predicate {
    // The kind decides which fields count: Eq compares with other_capture if set and otherwise
    // with literal, Match uses regex, and AnyOf uses values.
    enum class Kind { Eq, Match, AnyOf };
    Kind kind = Kind::Eq;
    // Inverts the test of each single node, not the final verdict, so #not-eq? on two nodes
    // requires both to differ.
    bool negated = false;
    bool any = false;  // any-eq? / any-match?: one capture node suffices
    std::uint32_t capture = 0;
    std::optional<std::uint32_t> other_capture;  // #eq? @a @b
    std::string literal;
    std::vector<std::string> values;
    // Set for every Match predicate, because compile fails otherwise; satisfies relies on this and
    // dereferences it unchecked.
    std::optional<platform::regex::Regex> regex;
};

Query::~Query() {
    if (query_) ts_query_delete(query_);
}

// One malformed predicate of a known kind fails the whole query, so a returned Query has complete
// predicates. The source is not needed afterwards.
platform::Result<std::shared_ptr<Query>> Query::compile(const TSLanguage* language, std::string_view source) {
    uint32_t error_offset = 0;
    TSQueryError error_type = TSQueryErrorNone;
    TSQuery* raw = ts_query_new(language, source.data(), static_cast<uint32_t>(source.size()),
                                &error_offset, &error_type);
    if (!raw) {
        // Indexed by the TSQueryError value, so the order must follow that enum; values beyond the
        // last entry are reported as "unknown".
        static constexpr const char* kinds[] = {"none", "syntax", "node type", "field",
                                                "capture", "structure", "language"};
        // Rows count from 1: an error at byte 4 of "a\nb\n(" has two newlines before it and is in
        // row 3. The byte offset in the message counts from 0.
        std::size_t row = 1 + static_cast<std::size_t>(std::count(source.begin(),
            source.begin() + std::min<std::size_t>(error_offset, source.size()), '\n'));
        const char* kind = error_type <= TSQueryErrorLanguage ? kinds[error_type] : "unknown";
        return platform::Error(fmt::format("query {} error at row {} (byte {})", kind, row, error_offset));
    }
    std::shared_ptr<Query> query(new Query());
    // From here the Query owns the raw pointer, so the error returns below free it through the
    // destructor.
    query->query_ = raw;
    uint32_t patterns = ts_query_pattern_count(raw);
    query->predicates_.resize(patterns);
    query->properties_.resize(patterns);
    for (uint32_t p = 0; p < patterns; ++p) {
        uint32_t step_count = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(raw, p, &step_count);
        uint32_t i = 0;
        while (i < step_count) {
            // Steps for all predicates of a pattern lie in one array, each ended by a Done step.
            // For #eq? @a "x" the steps are string, capture, string, Done: with i at 0, j stops at
            // 3 and argc is 2.
            uint32_t j = i;
            while (j < step_count && steps[j].type != TSQueryPredicateStepTypeDone) ++j;
            // steps[i, j) is one predicate: the name, then its arguments.
            auto string_at = [&](uint32_t k) {
                uint32_t length = 0;
                const char* s = ts_query_string_value_for_id(raw, steps[k].value_id, &length);
                return std::string(s, length);
            };
            if (j > i && steps[i].type == TSQueryPredicateStepTypeString) {
                std::string name = string_at(i);
                uint32_t argc = j - i - 1;
                auto arg = [&](uint32_t n) { return steps[i + 1 + n]; };
                auto fail = [&](std::string_view why) {
                    return platform::Error(fmt::format("pattern {}: #{} {}", p, name, why));
                };
                if (name == "set!") {
                    if (argc < 1 || arg(0).type != TSQueryPredicateStepTypeString)
                        return fail("needs a key");
                    Property property{string_at(i + 1), std::nullopt};
                    // The value is optional; without a string as second argument the property has
                    // just a key.
                    if (argc >= 2 && arg(1).type == TSQueryPredicateStepTypeString) property.value = string_at(i + 2);
                    query->properties_[p].push_back(std::move(property));
                } else {
                    std::string base = name;
                    bool negated = false, any = false;
                    // Prefixes are peeled off in this order: "not-match?" becomes negated
                    // "match?", and "any-eq?" becomes "eq?" with any set. "any-of?" is a predicate
                    // of its own and keeps its prefix, so "not-any-of?" is a negated "any-of?".
                    if (base.rfind("not-", 0) == 0) { negated = true; base = base.substr(4); }
                    if (base.rfind("any-", 0) == 0 && base != "any-of?") { any = true; base = base.substr(4); }
                    Predicate predicate;
                    predicate.negated = negated;
                    predicate.any = any;
                    bool known = true;
                    if (base == "eq?") predicate.kind = Predicate::Kind::Eq;
                    else if (base == "match?") predicate.kind = Predicate::Kind::Match;
                    else if (base == "any-of?") predicate.kind = Predicate::Kind::AnyOf;
                    else known = false;  // other predicates (#is-not?, #lua-match?, ...) do not restrict
                    if (known) {
                        if (argc < 2 || arg(0).type != TSQueryPredicateStepTypeCapture)
                            return fail("needs a capture and a value");
                        predicate.capture = arg(0).value_id;
                        if (predicate.kind == Predicate::Kind::AnyOf) {
                            // Argument 0 is the capture, so values start at 1. string_at takes an
                            // index into the whole step array, hence the i + 1 offset.
                            for (uint32_t n = 1; n < argc; ++n) {
                                if (arg(n).type != TSQueryPredicateStepTypeString) return fail("takes strings");
                                predicate.values.push_back(string_at(i + 1 + n));
                            }
                        } else if (argc != 2) {
                            return fail("takes two arguments");
                        } else if (arg(1).type == TSQueryPredicateStepTypeCapture) {
                            if (predicate.kind == Predicate::Kind::Match) return fail("needs a pattern");
                            predicate.other_capture = arg(1).value_id;
                        } else {
                            predicate.literal = string_at(i + 2);
                            if (predicate.kind == Predicate::Kind::Match) {
                                // Compiled once here, so a bad pattern surfaces when the query is
                                // loaded and matching does not pay for compilation.
                                auto regex = platform::regex::Regex::compile(predicate.literal, platform::regex::Limits::Limited);
                                if (!regex) return fail(fmt::format("pattern {:?}: {}", predicate.literal,
                                                                    regex.error().message()));
                                predicate.regex = std::move(regex).value();
                            }
                        }
                        query->predicates_[p].push_back(std::move(predicate));
                    }
                }
            }
            // Steps over the Done step to the start of the next predicate.
            i = j + 1;
        }
    }
    return query;
}

std::uint32_t Query::pattern_count() const { return ts_query_pattern_count(query_); }

std::uint32_t Query::start_byte_for_pattern(std::uint32_t pattern) const {
    return ts_query_start_byte_for_pattern(query_, pattern);
}

// Gives the id that tree-sitter stores in a match's captures, so callers can look a name up once
// and then compare numbers.
std::optional<std::uint32_t> Query::capture_index(std::string_view name) const {
    uint32_t count = ts_query_capture_count(query_);
    for (uint32_t i = 0; i < count; ++i) {
        if (capture_name(i) == name) return i;
    }
    return std::nullopt;
}

// The view points into memory owned by the query and must not outlive it. The index must be below
// the capture count.
std::string_view Query::capture_name(std::uint32_t index) const {
    uint32_t length = 0;
    const char* name = ts_query_capture_name_for_id(query_, index, &length);
    return std::string_view(name, length);
}

// An index out of range yields a shared empty list, so callers can loop without checking. The
// reference is valid as long as the Query.
const std::vector<Query::Property>& Query::properties(std::uint32_t pattern) const {
    static const std::vector<Property> none;
    return pattern < properties_.size() ? properties_[pattern] : none;
}

// Looks at the key alone, so a #set! without a value counts as well.
bool Query::has_property(std::uint32_t pattern, std::string_view key) const {
    for (const auto& property : properties(pattern)) {
        if (property.key == key) return true;
    }
    return false;
}

// Changes the compiled query itself, so everyone sharing this Query is affected, and tree-sitter
// offers no way to enable the pattern again.
void Query::disable_pattern(std::uint32_t pattern) { ts_query_disable_pattern(query_, pattern); }

// All predicates of the pattern must hold; the first that fails rejects the match.
bool Query::satisfies(const TSQueryMatch& match, const platform::Rope& text) const {
    if (match.pattern_index >= predicates_.size()) return true;
    for (const auto& predicate : predicates_[match.pattern_index]) {
        std::vector<std::string> texts;
        for (uint16_t c = 0; c < match.capture_count; ++c) {
            // One capture can hold several nodes when the pattern repeats it, so all their texts
            // are collected.
            if (match.captures[c].index == predicate.capture) texts.push_back(node_text(match.captures[c].node, text));
        }
        std::optional<std::string> other;
        if (predicate.other_capture) {
            for (uint16_t c = 0; c < match.capture_count; ++c) {
                // For a comparison between captures, the first node of the second capture stands
                // for it.
                if (match.captures[c].index == *predicate.other_capture) {
                    other = node_text(match.captures[c].node, text);
                    break;
                }
            }
            // With nothing to compare against, the predicate is skipped and does not reject the
            // match.
            if (!other) continue;
        }
        auto test = [&](const std::string& value) {
            switch (predicate.kind) {
            case Predicate::Kind::Eq: return value == (other ? *other : predicate.literal);
            case Predicate::Kind::Match: return predicate.regex->is_match(value);
            case Predicate::Kind::AnyOf:
                return std::find(predicate.values.begin(), predicate.values.end(), value) != predicate.values.end();
            }
            return true;
        };
        // Every captured node must pass (for any-* one suffices); negation inverts each test.
        bool ok = !predicate.any;
        // With nodes "a" and "b" and the literal "b", #eq? fails at "a", while #any-eq? starts
        // from false and turns true at "b".
        for (const auto& value : texts) {
            bool passes = test(value) != predicate.negated;
            if (predicate.any) {
                if (passes) { ok = true; break; }
            } else if (!passes) {
                ok = false;
                break;
            }
        }
        if (texts.empty()) ok = true;  // an optional capture that is absent does not restrict
        if (!ok) return false;
    }
    return true;
}

}  // namespace highlighter

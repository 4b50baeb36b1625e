/*
 * Turns the text of a note into a record, and a record into bytes and back. read_note_record opens
 * the file, refuses text that is not UTF-8 and passes the rest to note_record_of_text, which scans
 * it and trims what resolving links does not need. encode_note_record writes the fields through
 * Writer behind a checksum and a format number; decode_note_record reads them through Reader in
 * the same order and gives a record only if the bytes fit to the last one.
 */
#include "notes_index/note_record.hpp"

#include <sys/stat.h>

#include <limits>

#include "file_tree/file_tree.hpp"
#include "org_core/link_resolver.hpp"
#include "org_core/tags.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

FileStamp stamp_from(const struct stat& info) {
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// ---- the record's bytes: lengths as LEB128, a checksum of the body first

constexpr std::uint32_t kFormat = 3;

std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Writer {
    std::string out;
    // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xac
    // 0x02. Zero still takes one byte, which Reader::count relies on.
    void num(std::uint64_t v) {
        do {
            unsigned char b = v & 0x7f;
            v >>= 7;
            out.push_back(static_cast<char>(v ? b | 0x80 : b));
        } while (v);
    }
    // The bits are kept as they are, so a negative value comes back exactly but takes ten bytes.
    void signed_num(std::int64_t v) { num(static_cast<std::uint64_t>(v)); }
    void str(std::string_view s) {
        num(s.size());
        out.append(s);
    }
    // An absent string is the byte 0, an empty one 1 and then 0, so the two stay distinct.
    void opt(const std::optional<std::string>& s) {
        num(s ? 1 : 0);
        if (s) str(*s);
    }
    void strings(const std::vector<std::string>& v) {
        num(v.size());
        for (const auto& s : v) str(s);
    }
    void map(const std::unordered_map<std::string, std::string>& m) {
        num(m.size());
        for (const auto& [k, v] : m) str(k), str(v);
    }
};

// Failure sticks: fail clears ok and empties the input, so later reads yield zero or empty values,
// and decode_note_record can test ok at the end instead of after each field.
struct Reader {
    std::string_view in;
    bool ok = true;
    std::uint64_t num() {
        std::uint64_t v = 0;
        // At most ten bytes are taken, with shifts from 0 to 63; a tenth byte that still announces
        // another one fails.
        for (unsigned shift = 0; shift < 64; shift += 7) {
            if (in.empty()) return fail();
            auto b = static_cast<unsigned char>(in.front());
            in.remove_prefix(1);
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    std::int64_t signed_num() { return static_cast<std::int64_t>(num()); }
    // A count of items each taking at least a byte: never more than what is left.
    std::size_t count() {
        // Tested before the callers size anything, so a damaged length ends the read instead of
        // asking for a huge allocation.
        std::uint64_t n = num();
        if (n > in.size()) return static_cast<std::size_t>(fail());
        return static_cast<std::size_t>(n);
    }
    std::string str() {
        std::size_t n = count();
        if (!ok) return {};
        std::string s(in.substr(0, n));
        in.remove_prefix(n);
        return s;
    }
    std::optional<std::string> opt() {
        if (num() == 0) return std::nullopt;
        return str();
    }
    std::vector<std::string> strings() {
        std::vector<std::string> v(count());
        for (auto& s : v) s = str();
        return v;
    }
    std::unordered_map<std::string, std::string> map() {
        std::unordered_map<std::string, std::string> m;
        for (std::size_t n = count(); ok && n-- > 0;) {
            // Read in a statement of its own, because the order in which a call's arguments are
            // evaluated is not fixed.
            std::string k = str();
            m.insert_or_assign(std::move(k), str());
        }
        return m;
    }
    std::uint64_t fail() {
        ok = false;
        in = {};
        return 0;
    }
};

}  // namespace

// Follows links, and gives nothing for a missing path or for one that is not a regular file.
std::optional<FileStamp> stamp_of(const platform::fs::Path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stamp_from(info);
}

// The record keeps the listed path under its own name, while the text is scanned under the
// canonical one. The two can differ when a note is reached through a link.
NoteRecord note_record_of_text(const platform::fs::Path& listed, const platform::fs::Path& canonical, FileStamp stamp,
                               std::string_view text) {
    NoteRecord record;
    record.listed = listed.native();
    record.stamp = stamp;
    record.scanned = graph::scan_text(canonical, text);
    // Links are resolved from the headings' IDs (":ID:" in any case) alone,
    // and only some raw links can name a note: the rest would be kept for
    // nothing, 50,000 notes over.
    std::erase_if(record.scanned.links, [](const graph::RawLink& link) { return !graph::may_name_a_note(link.target); });
    record.scanned.links.shrink_to_fit();
    for (graph::HeadingInfo& heading : record.scanned.headings) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<std::string>().swap(heading.tags);
        std::erase_if(heading.properties, [](const auto& p) { return !platform::unicode::ascii_iequals(p.first, "ID"); });
    }
    std::erase_if(record.scanned.headings, [](const graph::HeadingInfo& h) { return h.properties.empty(); });
    record.scanned.headings.shrink_to_fit();
    // Taken from the whole text, so the trimming of the headings above does not affect it.
    record.ids = link_resolver::OrgIdIndex::extract_ids_from_text(text);
    record.title = title_of_text(text);
    record.summary = summary_of_text(text);
    record.tags = tags::file_tag_entry(canonical, text).tags;
    return record;
}

std::optional<NoteRecord> read_note_record(const platform::fs::Path& listed) {
    // The stamp of what was opened: a FIFO put in a note's place is never read (it would block).
    OpenedStamp opened;
    auto text = read_regular_file_prefix(listed, std::numeric_limits<std::size_t>::max(), nullptr, &opened);
    if (!text || !platform::unicode::is_valid_utf8(*text)) return std::nullopt;
    // The stamp comes from the file as opened, so it belongs to the text read even if another file
    // takes over the path meanwhile.
    return note_record_of_text(listed, platform::fs::canonical_or_self(listed), {opened.size, opened.mtime_ns}, *text);
}

// The order of the fields is the format: a field added or moved here must be added or moved in
// decode_note_record too, with a new kFormat so that bytes in the former layout are refused.
std::string encode_note_record(const NoteRecord& r) {
    Writer w;
    w.num(kFormat);
    w.str(r.listed);
    w.signed_num(r.stamp.size);
    w.signed_num(r.stamp.mtime_ns);
    const graph::GraphNode& node = r.scanned.node;
    w.str(node.id);
    w.str(node.title);
    w.str(node.path.native());
    w.strings(node.tags);
    w.strings(node.headings);
    w.map(node.properties);
    w.num(node.level);
    w.num(node.offset);
    w.num(r.scanned.headings.size());
    for (const graph::HeadingInfo& h : r.scanned.headings) {
        w.num(h.level);
        w.str(h.title);
        w.strings(h.tags);
        w.map(h.properties);
        w.num(h.offset);
    }
    w.num(r.scanned.links.size());
    for (const graph::RawLink& l : r.scanned.links) {
        w.str(l.target);
        w.num(l.offset);
    }
    w.num(r.ids.size());
    for (const auto& [id, heading] : r.ids) w.str(id), w.str(heading);
    w.opt(r.title);
    w.opt(r.summary);
    w.strings(r.tags);
    std::string body = std::move(w.out);
    Writer head;
    head.num(checksum(body));
    return head.out + body;
}

std::optional<NoteRecord> decode_note_record(std::string_view bytes) {
    Reader r{bytes};
    const std::uint64_t sum = r.num();
    // After the first number, the input left is exactly the body the checksum was made over,
    // format number included.
    if (!r.ok || checksum(r.in) != sum) return std::nullopt;
    if (r.num() != kFormat) return std::nullopt;
    NoteRecord out;
    out.listed = r.str();
    out.stamp.size = r.signed_num();
    out.stamp.mtime_ns = r.signed_num();
    graph::GraphNode& node = out.scanned.node;
    node.id = r.str();
    node.title = r.str();
    node.path = r.str();
    node.tags = r.strings();
    node.headings = r.strings();
    node.properties = r.map();
    node.level = static_cast<unsigned>(r.num());
    node.offset = static_cast<std::size_t>(r.num());
    out.scanned.headings.resize(r.count());
    for (graph::HeadingInfo& h : out.scanned.headings) {
        h.level = static_cast<unsigned>(r.num());
        h.title = r.str();
        h.tags = r.strings();
        h.properties = r.map();
        h.offset = static_cast<std::size_t>(r.num());
    }
    node.heading_tags = graph::heading_tags(out.scanned.headings);
    out.scanned.links.resize(r.count());
    for (graph::RawLink& l : out.scanned.links) {
        l.target = r.str();
        l.offset = static_cast<std::size_t>(r.num());
    }
    out.ids.resize(r.count());
    for (auto& [id, heading] : out.ids) id = r.str(), heading = r.str();
    out.title = r.opt();
    out.summary = r.opt();
    out.tags = r.strings();
    // Trailing bytes are not a record of this format either.
    if (!r.ok || !r.in.empty()) return std::nullopt;
    return out;
}

}  // namespace quorvel

// Line ends and the byte-order mark of a note's file.
#include "org_core/file_form.hpp"

namespace document {

// A CR LF form is reported only when every line feed has a carriage return before it. "a\r\nb\r\n"
// qualifies, while "a\r\nb\n" and a text without line feeds do not.
FileForm file_form_of(std::string_view bytes) {
    FileForm form;
    if (bytes.starts_with(byte_order_mark)) {
        form.byte_order_mark = true;
        bytes.remove_prefix(byte_order_mark.size());
    }
    bool any = false;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        // One bare line feed settles it: crlf stays false, though a mark found above is still
        // reported.
        if (at == 0 || bytes[at - 1] != '\r') return form;
        any = true;
    }
    form.crlf = any;
    return form;
}

// Mixed line ends are left untouched, carriage returns included, so file_bytes_of can rebuild the
// same bytes from the text and the returned form.
FileForm to_text_in_place(std::string& bytes) {
    const FileForm form = file_form_of(bytes);
    if (form.byte_order_mark) bytes.erase(0, byte_order_mark.size());
    if (form.crlf) {
        // Every CR LF pair loses its CR; a lone CR stays.
        std::size_t out = 0;
        // Compacts within the same buffer; out never passes in, so no unread byte is overwritten.
        for (std::size_t in = 0; in < bytes.size(); ++in) {
            if (bytes[in] == '\r' && in + 1 < bytes.size() && bytes[in + 1] == '\n') continue;
            bytes[out++] = bytes[in];
        }
        bytes.resize(out);
    }
    return form;
}

std::string file_bytes_of(std::string_view text, const FileForm& form) {
    std::string out;
    if (!form.crlf) {
        out.reserve(text.size() + (form.byte_order_mark ? byte_order_mark.size() : 0));
        if (form.byte_order_mark) out += byte_order_mark;
        out += text;
        return out;
    }
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // One extra byte per line feed for its CR; the mark's size is counted even when absent.
    out.reserve(text.size() + lines + byte_order_mark.size());
    if (form.byte_order_mark) out += byte_order_mark;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
        out.append(text.substr(from, at - from));
        out += "\r\n";
        from = at + 1;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace document

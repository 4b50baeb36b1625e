#include "shared_pictures.hpp"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "org_render/html_helpers.hpp"

namespace preview::shared_pictures {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

bool drawing_element(std::string_view name) {
    static constexpr std::string_view names[] = {
        "g",    "path",   "use",     "symbol",   "defs",    "clipPath",       "mask",           "rect", "circle",
        "ellipse", "line", "polyline", "polygon", "linearGradient", "radialGradient", "stop", "title", "desc"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool starts_with_on(std::string_view name) {
    return name.size() > 2 && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N');
}

bool is_reference(std::string_view name) { return name == "href" || name == "xlink:href"; }

// Every "url(", in any letter case, must be a lower-case "url(#…" into the
// picture; a CSS escape could spell one otherwise, so none is taken.
bool only_inner_urls(std::string_view value) {
    if (value.find('\\') != std::string_view::npos) return false;
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at + 1))
        if (value.substr(at, 5) != "url(#") return false;
    return true;
}

std::string with_prefixed_urls(std::string_view value, std::string_view prefix) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = value.find("url(#"); at != std::string_view::npos; at = value.find("url(#", at + 1)) {
        out.append(value.substr(pos, at + 5 - pos)) += prefix;
        pos = at + 5;
    }
    out.append(value.substr(pos));
    return out;
}

// Checks one element and gives its ids and references the prefix; false when
// the picture must stay in its <img>.
bool adopt(XMLElement& element, std::string_view prefix) {
    const std::string_view name = element.Name();
    const bool text_allowed = name == "title" || name == "desc";
    for (const XMLNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        const auto* text = child->ToText();
        if (!text || text_allowed) continue;
        const std::string_view value = text->Value();
        if (value.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
    }
    std::vector<std::pair<std::string, std::string>> changed;
    for (const auto* a = element.FirstAttribute(); a; a = a->Next()) {
        const std::string_view attribute = a->Name();
        const std::string_view value = a->Value();
        if (starts_with_on(attribute) || !only_inner_urls(value)) return false;
        if (attribute == "id") changed.emplace_back(attribute, std::string(prefix) + std::string(value));
        else if (is_reference(attribute)) {
            if (!value.starts_with('#')) return false;
            changed.emplace_back(attribute, "#" + std::string(prefix) + std::string(value.substr(1)));
        } else if (value.find("url(#") != std::string_view::npos)
            changed.emplace_back(attribute, with_prefixed_urls(value, prefix));
    }
    for (const auto& [attribute, value] : changed) element.SetAttribute(attribute.c_str(), value.c_str());
    return true;
}

// Attributes of the root that only place the picture, or name it.
bool placing_attribute(std::string_view name) {
    return name == "width" || name == "height" || name == "viewBox" || name == "x" || name == "y" || name == "version" ||
           name == "class" || name == "preserveAspectRatio" || name == "xmlns" || name.starts_with("xmlns:") ||
           name.starts_with("data-");
}

struct Attribute {
    std::string_view name;
    std::string_view value;  // as written, still escaped
};

// `name="value"` pairs separated by blanks, an optional "/" at the end.
std::optional<std::vector<Attribute>> tag_attributes(std::string_view text) {
    std::vector<Attribute> out;
    std::size_t at = 0;
    auto is_name = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == ':';
    };
    while (true) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
        if (at == text.size() || (text[at] == '/' && at + 1 == text.size())) return out;
        const std::size_t name = at;
        while (at < text.size() && is_name(text[at])) ++at;
        if (at == name || text.substr(at, 2) != "=\"") return std::nullopt;
        const std::size_t value = at + 2;
        const std::size_t quote = text.find('"', value);
        if (quote == std::string_view::npos) return std::nullopt;
        out.push_back({text.substr(name, at - name), text.substr(value, quote - value)});
        at = quote + 1;
    }
}

}  // namespace

std::optional<SharedPicture> shared_picture(std::string_view svg, std::string_view id) {
    tinyxml2::XMLDocument source;
    if (source.Parse(svg.data(), svg.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    XMLElement* root = source.RootElement();
    if (!root || std::string_view(root->Name()) != "svg" || !root->Attribute("viewBox")) return std::nullopt;
    const std::string prefix = std::string(id) + "-";

    tinyxml2::XMLDocument target;
    XMLElement* symbol = target.NewElement("symbol");
    symbol->SetAttribute("id", std::string(id).c_str());
    symbol->SetAttribute("viewBox", root->Attribute("viewBox"));
    if (const char* fit = root->Attribute("preserveAspectRatio")) symbol->SetAttribute("preserveAspectRatio", fit);
    // Inside an <img> the picture's current colour is black, not the page's text colour.
    XMLElement* group = target.NewElement("g");
    group->SetAttribute("color", "black");
    for (const auto* a = root->FirstAttribute(); a; a = a->Next()) {
        const std::string_view name = a->Name();
        if (placing_attribute(name)) continue;
        if (name == "id" || is_reference(name) || starts_with_on(name) || !only_inner_urls(a->Value())) return std::nullopt;
        group->SetAttribute(a->Name(), with_prefixed_urls(a->Value(), prefix).c_str());
    }
    for (const XMLNode* child = root->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToComment() || child->ToDeclaration()) continue;
        if (const auto* text = child->ToText()) {
            if (std::string_view(text->Value()).find_first_not_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
            continue;
        }
        if (!child->ToElement()) return std::nullopt;
        group->InsertEndChild(child->DeepClone(&target));
    }
    // Every element below the root, without recursion.
    std::vector<XMLElement*> pending;
    for (XMLElement* e = group->FirstChildElement(); e; e = e->NextSiblingElement()) pending.push_back(e);
    while (!pending.empty()) {
        XMLElement* e = pending.back();
        pending.pop_back();
        if (!drawing_element(e->Name()) || !adopt(*e, prefix)) return std::nullopt;
        for (XMLNode* child = e->FirstChild(); child; child = child->NextSibling()) {
            if (XMLElement* element = child->ToElement()) pending.push_back(element);
            else if (!child->ToText() && !child->ToComment()) return std::nullopt;
        }
    }
    symbol->InsertEndChild(group);
    target.InsertEndChild(symbol);
    tinyxml2::XMLPrinter printer(nullptr, true);
    target.Print(&printer);
    return SharedPicture{std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)),
                         root->Attribute("viewBox")};
}

std::optional<std::string> picture_use(std::string_view attributes, const SharedPicture& picture, std::string_view id) {
    const auto parsed = tag_attributes(attributes);
    if (!parsed) return std::nullopt;
    // Without both sizes the <svg> would not take the picture's own.
    auto has = [&](std::string_view name) {
        return std::any_of(parsed->begin(), parsed->end(), [&](const Attribute& a) { return a.name == name; });
    };
    if (!has("width") || !has("height")) return std::nullopt;
    // What the note's own HTML wrote stays as written.
    if (std::any_of(parsed->begin(), parsed->end(), [](const Attribute& a) { return starts_with_on(a.name); }))
        return std::nullopt;
    std::string out = "<svg";
    for (const Attribute& a : *parsed) {
        if (a.name == "src" || a.name == "viewBox") continue;
        if (a.name == "alt") (out += " role=\"img\" aria-label=\"").append(a.value) += '"';
        else ((out += ' ').append(a.name) += "=\"").append(a.value) += '"';
    }
    out += " viewBox=\"" + html_escape(picture.view_box) + "\"><use href=\"#";
    out.append(id) += "\"/></svg>";
    return out;
}

std::string symbol_holder(std::string_view symbols) {
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\" style=\"position:absolute\" "
        "aria-hidden=\"true\">";
    out.append(symbols) += "</svg>";
    return out;
}

}  // namespace preview::shared_pictures

// Flattens the document tree into the event stream the Org emitter reads.

#include "md_import/md_tree.hpp"

namespace md_import {
namespace {

Event leaf(EventKind kind, std::string_view text = {}) {
    Event event;
    event.kind = kind;
    event.text = text;
    return event;
}

// Copies the whole set of attributes whatever the construct is, so a reader of the event has to
// pick the fields that make sense for it. The checked state is not copied here; walk sends it in a
// separate TaskMarker event.
Event start_of(const MdNode& node, Construct construct) {
    Event event;
    event.kind = EventKind::Start;
    event.construct = construct;
    event.text = node.text;
    event.level = node.level;
    event.start = node.start;
    event.ordered = node.ordered;
    event.fenced = node.fenced;
    event.wiki = node.wiki;
    event.alert = node.alert;
    event.alignments = node.alignments;
    return event;
}

// Carries the construct alone. A sink that needs the level, the ordered flag or the alignments
// when a construct closes must remember them from the matching Start.
Event end_of(Construct construct) {
    Event event;
    event.kind = EventKind::End;
    event.construct = construct;
    return event;
}

// Returns false and leaves `construct` untouched for kinds that have no Start/End pair. A new
// container kind must be added here, or walk drops its nodes together with everything below them.
bool construct_of(NodeKind kind, Construct& construct) {
    switch (kind) {
    case NodeKind::Paragraph: construct = Construct::Paragraph; return true;
    case NodeKind::Heading: construct = Construct::Heading; return true;
    case NodeKind::BlockQuote: construct = Construct::BlockQuote; return true;
    case NodeKind::CodeBlock: construct = Construct::CodeBlock; return true;
    case NodeKind::HtmlBlock: construct = Construct::HtmlBlock; return true;
    case NodeKind::List: construct = Construct::List; return true;
    case NodeKind::Item: construct = Construct::Item; return true;
    case NodeKind::FootnoteDefinition: construct = Construct::FootnoteDefinition; return true;
    case NodeKind::DefinitionList: construct = Construct::DefinitionList; return true;
    case NodeKind::DefinitionTerm: construct = Construct::DefinitionTerm; return true;
    case NodeKind::Definition: construct = Construct::Definition; return true;
    case NodeKind::Table: construct = Construct::Table; return true;
    case NodeKind::TableHead: construct = Construct::TableHead; return true;
    case NodeKind::TableRow: construct = Construct::TableRow; return true;
    case NodeKind::TableCell: construct = Construct::TableCell; return true;
    case NodeKind::Emphasis: construct = Construct::Emphasis; return true;
    case NodeKind::Strong: construct = Construct::Strong; return true;
    case NodeKind::Strikethrough: construct = Construct::Strikethrough; return true;
    case NodeKind::Superscript: construct = Construct::Superscript; return true;
    case NodeKind::Subscript: construct = Construct::Subscript; return true;
    case NodeKind::Link: construct = Construct::Link; return true;
    case NodeKind::Image: construct = Construct::Image; return true;
    default: return false;
    }
}

// Visits depth first, so children come between the Start and End of their parent. `in_tight_item`
// travels from a tight List to its Items and from an Item to its direct children; other containers
// reset it. A tight list with one item "a" gives Start List, Start Item, Text, End Item, End List,
// while a loose one has a Paragraph pair around the Text.
void walk(const MdNode& node, bool in_tight_item, const EventSink& events) {
    switch (node.kind) {
    case NodeKind::Document:
        for (const MdNode& child : node.children) walk(child, false, events);
        return;
    case NodeKind::Text: events(leaf(EventKind::Text, node.text)); return;
    case NodeKind::SoftBreak: events(leaf(EventKind::SoftBreak)); return;
    case NodeKind::HardBreak: events(leaf(EventKind::HardBreak)); return;
    case NodeKind::Code: events(leaf(EventKind::Code, node.text)); return;
    case NodeKind::InlineHtml: events(leaf(EventKind::InlineHtml, node.text)); return;
    case NodeKind::InlineMath: events(leaf(EventKind::InlineMath, node.text)); return;
    case NodeKind::DisplayMath: events(leaf(EventKind::DisplayMath, node.text)); return;
    case NodeKind::FootnoteReference: events(leaf(EventKind::FootnoteReference, node.text)); return;
    case NodeKind::ThematicBreak: events(leaf(EventKind::Rule)); return;
    // The content sits in the node's own text, so it is sent as one Html event between the pair
    // and no children are visited.
    case NodeKind::HtmlBlock:
        events(start_of(node, Construct::HtmlBlock));
        events(leaf(EventKind::Html, node.text));
        events(end_of(Construct::HtmlBlock));
        return;
    case NodeKind::Paragraph:
        // Items of a tight list hold their text without paragraphs.
        if (in_tight_item) {
            for (const MdNode& child : node.children) walk(child, false, events);
            return;
        }
        break;
    default: break;
    }

    Construct construct{};
    // Returning before any event is sent keeps Start and End balanced for kinds without a
    // construct.
    if (!construct_of(node.kind, construct)) return;
    events(start_of(node, construct));
    // The marker follows the item's Start and precedes its children, so the sink knows the
    // checkbox state before any of the item's text arrives.
    if (node.kind == NodeKind::Item && node.task) {
        Event marker = leaf(EventKind::TaskMarker);
        marker.checked = node.checked;
        events(std::move(marker));
    }
    for (const MdNode& child : node.children) {
        const bool tight_item = node.kind == NodeKind::List && node.tight;
        // An Item hands on the flag it got from its List. A block quote inside a tight item passes
        // false, so its paragraphs keep their events, and a nested list decides by its own
        // tightness.
        walk(child, node.kind == NodeKind::Item ? in_tight_item : tight_item, events);
    }
    events(end_of(construct));
}

}  // namespace

// Calls the sink synchronously in document order. The Document node has no event of its own, so
// one without children never calls the sink.
void for_each_event(const MdNode& document, const EventSink& sink) { walk(document, false, sink); }

}  // namespace md_import

#pragma once
// A picture the exported page shows many times (a formula used in every
// section) is put into the page once: an SVG <symbol> in one hidden <svg> at
// the start of the body, which each place shows through an inline <svg> with
// a <use>. The page stays one self-contained file that needs no script and
// draws each picture as its <img> did, at the same size and place.
//
// Only plain drawing is shared: shapes, paths, groups, <use>s within the
// picture, gradients, clips and masks. A picture holding anything else
// (scripts, styles, text, foreign content, event attributes, references out
// of the picture) is refused; the caller then keeps it in its <img>, where
// nothing in it can run. The picture's ids get a prefix of its own, so the
// pictures of one page never share an id.
//
// Pure functions; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace preview::shared_pictures {

struct SharedPicture {
    std::string symbol;    // "<symbol id=… viewBox=…>…</symbol>"
    std::string view_box;  // the picture's own viewBox
};

// The SVG text `svg` as the symbol `id`; none when it is refused (above) or
// its root is no <svg> with a viewBox.
std::optional<SharedPicture> shared_picture(std::string_view svg, std::string_view id);

// The inline <svg> showing the symbol `id` in place of an <img> whose
// attributes, src aside, are `attributes` (the text between "<img" and its
// ">" or "/>"); none when those attributes are not all `name="value"` pairs,
// lack a width or a height, or include an event attribute.
std::optional<std::string> picture_use(std::string_view attributes, const SharedPicture& picture, std::string_view id);

// The hidden <svg> that holds the symbols.
std::string symbol_holder(std::string_view symbols);

}  // namespace preview::shared_pictures

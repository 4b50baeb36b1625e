#include "platform/typst/latex_math.hpp"

namespace platform::typst {

// Colour names the converter passes as strings (\color, \textcolor); a name
// not listed leaves the content as it is.
const std::string_view MATH_PRELUDE = R"(
#let colortable = (
  red: rgb(255, 0, 0), green: rgb(0, 255, 0), blue: rgb(0, 0, 255), cyan: rgb(0, 255, 255),
  magenta: rgb(255, 0, 255), yellow: rgb(255, 255, 0), black: rgb(0, 0, 0), white: rgb(255, 255, 255),
  gray: rgb(128, 128, 128), orange: rgb(255, 165, 0), purple: rgb(128, 0, 128),
)
#let colortext(name, body) = {
  let fill = colortable.at(lower(name), default: none)
  if fill == none { body } else { text(fill: fill, body) }
}
#let mathbf(body) = math.upright(math.bold(body))
#let textbf(body) = text(weight: "bold", body)
#let textit(body) = text(style: "italic", body)
#let textrm(body) = math.upright(body)
#let textsf(body) = math.sans(body)
#let texttt(body) = math.mono(body)
)";

}  // namespace platform::typst

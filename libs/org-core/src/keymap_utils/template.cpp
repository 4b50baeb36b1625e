// The commented template written when keymap.json is missing.
#include "org_core/keymap_utils.hpp"

namespace keymap_utils {

std::string_view keymap_template() {
    // 32 comment lines, each ended by a line feed: it reads as no sections.
    static constexpr std::string_view text = R"tmpl(// Quorvel Keymap
// Override or disable default keybindings here.
// Changes are detected automatically (polled every 2 seconds).
//
// Format:
// [
//   {
//     "context": "Input",          // optional: "Input" for editor, omit for global
//     "bindings": {
//       "key-combo": "ActionName", // override or add binding
//       "key-combo": null          // disable binding
//     }
//   }
// ]
//
// Available contexts: "Input" (editor focused), or omit for global
//
// Example overrides:
// [
//   {
//     "bindings": {
//       "cmd-shift-n": "NewFile"
//     }
//   },
//   {
//     "context": "Input",
//     "bindings": {
//       "ctrl-c ctrl-t": null,
//       "alt-t": "CycleTodo"
//     }
//   }
// ]
)tmpl";
    return text;
}

}  // namespace keymap_utils

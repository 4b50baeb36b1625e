/*
 * Holds tree-sitter query texts for several languages: highlights name the colour class of a node,
 * injections hand a node's text to another language, and locals mark scopes, definitions and
 * references. Each is a view of a string literal, so it stays valid for the whole run. Node names
 * must match the grammar in use, since tree-sitter rejects a whole query over one unknown name.
 * The QUERY delimiter is needed because the Lua text has a quoted closing parenthesis, which would
 * end a plain raw string. The include must come first, as a const without an earlier extern
 * declaration is private to its source file.
 */
#include "builtin_queries.hpp"

namespace highlighter::queries {

// An object key matches two patterns, @string as a string and @property as the key of a pair, so
// both must be kept in mind when reordering. In {"a": 1} the key gets both captures, 1 gets
// @number, and the braces and colon get @punctuation.
const std::string_view json_highlights = R"QUERY((comment) @comment

(string) @string
(escape_sequence) @string.escape

(number) @number

(pair key: (string) @property)

[
  (true)
  (false)
] @boolean

(null) @constant.builtin

[
  ","
  ":"
  "{"
  "}"
  "["
  "]"
] @punctuation
)QUERY";

// The published Go text with the builtin calls, methods of interfaces, keyed
// element names and package names told apart.
const std::string_view go_highlights = R"QUERY(; Function calls

(call_expression
  function: (identifier) @function)

(call_expression
  function: (identifier) @function.builtin
  (#match? @function.builtin "^(append|cap|close|complex|copy|delete|imag|len|make|new|panic|print|println|real|recover)$"))

(call_expression
  function: (selector_expression
    field: (field_identifier) @function.method))

; Function definitions

(function_declaration
  name: (identifier) @function)

(method_declaration
  name: (field_identifier) @function.method)

(method_elem
  name: (field_identifier) @function.method)

; Identifiers

(keyed_element
  . (literal_element (identifier) @variable.member))

(type_identifier) @type
(field_identifier) @variable.member
(identifier) @variable
(package_identifier) @namespace

; Operators

[
  "--"
  "-"
  "-="
  ":="
  "!"
  "!="
  "..."
  "*"
  "*="
  "/"
  "/="
  "&"
  "&&"
  "&="
  "%"
  "%="
  "^"
  "^="
  "+"
  "++"
  "+="
  "<-"
  "<"
  "<<"
  "<<="
  "<="
  "="
  "=="
  ">"
  ">="
  ">>"
  ">>="
  "|"
  "|="
  "||"
  "~"
] @operator

; Keywords

[
  "break"
  "case"
  "chan"
  "const"
  "continue"
  "default"
  "defer"
  "else"
  "fallthrough"
  "for"
  "func"
  "go"
  "goto"
  "if"
  "import"
  "interface"
  "map"
  "package"
  "range"
  "return"
  "select"
  "struct"
  "switch"
  "type"
  "var"
] @keyword

; Literals

[
  (interpreted_string_literal)
  (raw_string_literal)
  (rune_literal)
] @string

(escape_sequence) @string.escape

[
  (int_literal)
  (float_literal)
  (imaginary_literal)
] @number

(const_spec
  name: (identifier) @constant)

[
  (true)
  (false)
] @boolean

[
  (nil)
  (iota)
] @constant.builtin

(comment) @comment
)QUERY";

const std::string_view javascript_injections = R"QUERY(((comment) @injection.content
  (#match? @injection.content "(?s)^/[*][*][^*].*[*]/$")
  (#set! injection.language "jsdoc"))

((regex_pattern) @injection.content
  (#set! injection.language "regex"))

(call_expression
  function: (identifier) @_name (#eq? @_name "css")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "css"))

(call_expression
  function: (identifier) @_name (#eq? @_name "html")
  arguments: (template_string) @injection.content
  (#set! injection.language "html"))

(call_expression
  function: (identifier) @_name (#eq? @_name "js")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "javascript"))

(call_expression
  function: (identifier) @_name (#eq? @_name "json")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "json"))

(call_expression
  function: (identifier) @_name (#eq? @_name "sql")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "sql"))

(call_expression
  function: (identifier) @_name (#eq? @_name "ts")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "typescript"))

(call_expression
  function: (identifier) @_name (#match? @_name "^ya?ml$")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "yaml"))

(call_expression
  function: (identifier) @_name (#match? @_name "^g(raph)?ql$")
  arguments: (template_string (string_fragment) @injection.content)
  (#set! injection.language "graphql"))
)QUERY";

// Lua: every keyword as `keyword`, `nil` with the booleans, and the
// catch-all `variable` last so that the specific patterns win.
const std::string_view lua_highlights = R"QUERY([
  "do"
  "else"
  "elseif"
  "end"
  "for"
  "function"
  "goto"
  "if"
  "in"
  "local"
  "repeat"
  "return"
  "then"
  "until"
  "while"
  (break_statement)
] @keyword

[
  "and"
  "not"
  "or"
] @keyword

[
  "+"
  "-"
  "*"
  "/"
  "%"
  "^"
  "#"
  "=="
  "~="
  "<="
  ">="
  "<"
  ">"
  "="
  "&"
  "~"
  "|"
  "<<"
  ">>"
  "//"
  ".."
] @operator

[
  ";"
  ":"
  ","
  "."
] @punctuation.delimiter

[
  "("
  ")"
  "["
  "]"
  "{"
  "}"
] @punctuation.bracket

(nil) @boolean

[
  (false)
  (true)
] @boolean

(vararg_expression) @constant

((identifier) @constant
  (#match? @constant "^[A-Z][A-Z_0-9]*$"))

(number) @number
(string) @string
(escape_sequence) @string.escape
(comment) @comment
(hash_bang_line) @comment

(field
  name: (identifier) @property)

(dot_index_expression
  field: (identifier) @property)

(table_constructor
  [
    "{"
    "}"
  ] @punctuation.bracket)

(parameters
  (identifier) @variable)

(function_call
  name: [
    (identifier) @function
    (dot_index_expression
      field: (identifier) @function)
  ])

(function_declaration
  name: [
    (identifier) @function
    (dot_index_expression
      field: (identifier) @function)
  ])

(method_index_expression
  method: (identifier) @function)

(function_call
  (identifier) @function
  (#any-of? @function
    "assert" "collectgarbage" "dofile" "error" "getfenv" "getmetatable" "ipairs" "load" "loadfile"
    "loadstring" "module" "next" "pairs" "pcall" "print" "rawequal" "rawget" "rawset" "require"
    "select" "setfenv" "setmetatable" "tonumber" "tostring" "type" "unpack" "xpcall"))

(variable_list
  (attribute
    (identifier) @attribute))

((identifier) @variable.special
  (#eq? @variable.special "self"))

(identifier) @variable
)QUERY";

// Treats the string given to cdef as C. The name may be a bare cdef or the last part of a longer
// one such as ffi.cdef, which the wildcard branch covers. The capture sits on the string's
// content, so quotes or long brackets stay out of the C text.
const std::string_view lua_injections = R"QUERY(((function_call
  name: [
    (identifier) @_cdef_identifier
    (_
      _
      (identifier) @_cdef_identifier)
  ]
  arguments: (arguments
    (string
      content: _ @injection.content
      (#set! injection.language "c"))))
  (#eq? @_cdef_identifier "cdef"))
)QUERY";

// Lets a name be tied to its definition in the nearest enclosing scope. In "for i = 1, 3 do
// print(i) end" the loop is a scope, the first i a definition, and the second a reference to it.
// The last pattern matches definitions too, as it takes any identifier. A function name counts
// when it is a plain identifier; a dotted one is not captured.
const std::string_view lua_locals = R"QUERY([
  (chunk)
  (do_statement)
  (while_statement)
  (repeat_statement)
  (if_statement)
  (for_statement)
  (function_declaration)
  (function_definition)
] @local.scope

(assignment_statement
  (variable_list
    (identifier) @local.definition))

(function_declaration
  name: (identifier) @local.definition)

(for_generic_clause
  (variable_list
    (identifier) @local.definition))

(for_numeric_clause
  name: (identifier) @local.definition)

(parameters
  (identifier) @local.definition)

(identifier) @local.reference
)QUERY";

// Fenced blocks name their language themselves: the word after the fence is captured as the
// language, so a block marked json is parsed as JSON. The dots anchor the thematic break pattern
// to the very start of the document, so rules further down do not turn text into YAML. Inline text
// belongs to a second grammar, markdown_inline, and the combined setting has its pieces parsed
// together as one text.
const std::string_view markdown_injections = R"QUERY((fenced_code_block
  (info_string
    (language) @injection.language)
  (code_fence_content) @injection.content)

((html_block) @injection.content (#set! injection.language "html"))

(document . (section . (thematic_break) (_) @injection.content (thematic_break)) (#set! injection.language "yaml"))

((minus_metadata) @injection.content (#set! injection.language "yaml"))

((plus_metadata) @injection.content (#set! injection.language "toml"))

((inline) @injection.content
  (#set! injection.language "markdown_inline")
  (#set! injection.combined))
)QUERY";

// Runs on the inline text that markdown_injections passes to markdown_inline. An emphasis node
// spans its delimiters and whatever is nested in it, such as a code span, so it carries a property
// that allows overlap. The query merely attaches that property; the code that reads the matches
// has to act on it.
const std::string_view markdown_inline_highlights = R"QUERY([
  (code_span)
] @text.code.span

[
  (emphasis_delimiter)
  (code_span_delimiter)
] @punctuation.delimiter

((emphasis) @emphasis
  (#set! highlight.allow-overlap))

((strong_emphasis) @emphasis.strong
  (#set! highlight.allow-overlap))

[
  (link_destination)
  (uri_autolink)
] @link_uri

[
  (link_label)
  (link_text)
  (image_description)
] @link_text
)QUERY";

// In a heredoc or nowdoc the closing word names the language, so text between <<<SQL and SQL is
// injected as SQL. Text outside the PHP tags is combined into one HTML document, because an
// element opened before a PHP block may be closed after it.
const std::string_view php_injections = R"QUERY(((comment) @injection.content
  (#set! injection.language "phpdoc"))

(heredoc
  (heredoc_body) @injection.content
  (heredoc_end) @injection.language)

(nowdoc
  (nowdoc_body) @injection.content
  (heredoc_end) @injection.language)

((text) @injection.content
 (#set! injection.language "html")
 (#set! injection.combined))
)QUERY";

// Written for the Svelte grammar we can obtain, whose block keywords are one
// named node kind told apart by their text.
const std::string_view svelte_highlights = R"QUERY((tag_name) @tag
(erroneous_end_tag_name) @tag
(attribute_name) @attribute
(attribute_value) @string
(comment) @comment

[
  "<"
  ">"
  "</"
  "/>"
] @punctuation.bracket

(raw_text) @none

((special_block_keyword) @type.qualifier
  (#eq? @type.qualifier "const"))

((special_block_keyword) @keyword.conditional
  (#any-of? @keyword.conditional "if" "else"))

((special_block_keyword) @keyword.repeat
  (#eq? @keyword.repeat "each"))

((special_block_keyword) @keyword.coroutine
  (#eq? @keyword.coroutine "await"))

((special_block_keyword) @keyword.exception
  (#eq? @keyword.exception "catch"))

((special_block_keyword) @keyword.debug
  (#eq? @keyword.debug "debug"))

[
  (as)
  (special_block_keyword)
] @keyword

(then) @keyword.conditional

[
  "{"
  "}"
] @punctuation.bracket

[
  "#"
  ":"
  "/"
  "@"
] @tag.delimiter
)QUERY";

// Scripts and template expressions are read as TypeScript, whose syntax also covers plain
// JavaScript, so no lang attribute is looked at. The wrapper elements are matched but not
// captured, which keeps the script and style tags out of the injected text.
const std::string_view svelte_injections = R"QUERY(((script_element
  (raw_text) @injection.content)
 (#set! injection.language "typescript")
 (#set! injection.combined))

((style_element
  (raw_text) @injection.content)
 (#set! injection.language "css")
 (#set! injection.combined))

([
  (raw_text_expr)
  (raw_text_await)
  (raw_text_each)
 ] @injection.content
 (#set! injection.language "typescript")
 (#set! injection.combined))
)QUERY";

// A query made of a comment alone is valid and has no patterns: it compiles, and it yields no
// scopes, definitions or references.
const std::string_view svelte_locals = "; Svelte locals\n";

// Passes each comment to a language called "comment", so marking inside comments is left to that
// grammar and not to the Zig one.
const std::string_view zig_injections = R"QUERY(((comment) @injection.content
  (#set! injection.language "comment"))
)QUERY";

}  // namespace highlighter::queries

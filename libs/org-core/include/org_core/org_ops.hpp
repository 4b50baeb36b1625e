#pragma once
// Org text operations: pure functions over Org text and byte offsets. Each topic
// has its own header under org_core/org_ops/; this header gathers them.

#include "org_core/org_ops/decorations.hpp"
#include "org_core/org_ops/emphasis.hpp"
#include "org_core/org_ops/footnotes.hpp"
#include "org_core/org_ops/inline_markup.hpp"
#include "org_core/org_ops/line_analysers.hpp"
#include "org_core/org_ops/lines.hpp"
#include "org_core/org_ops/lists.hpp"
#include "org_core/org_ops/outline.hpp"
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"
#include "org_core/org_ops/timestamps.hpp"
#include "org_core/org_ops/todo_keywords.hpp"
#include "org_core/sub_super_mode.hpp"

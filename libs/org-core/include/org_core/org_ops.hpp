#pragma once
// Org text operations: pure functions over Org text and byte offsets. Each topic
// has its own header under org_core/org_ops/; this header gathers them.

#include "org_core/org_ops/lines.hpp"
#include "org_core/org_ops/table_editing.hpp"
#include "org_core/org_ops/table_formulas.hpp"
#include "org_core/org_ops/tables.hpp"

#pragma once
// Org text operations: pure functions over Org text and byte offsets. Each topic
// has its own header under org_core/org_ops/; this header gathers them.

#include "org_core/org_ops/lines.hpp"

#pragma once

#include "Recordset.h"

// The list screen's fields with deterministic pseudo-random values: the key, then the
// 14 fields the grid shows.
RecordsetPtr SyntheticListEntries(int rows);

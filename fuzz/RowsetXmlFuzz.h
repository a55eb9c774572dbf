#pragma once

#include <cstddef>
#include <cstdint>

// A fuzz target answers 0 for every input; a fault shows as a crash, a sanitizer's
// report, a hang or memory past the bound. The ordinary tests run it over the kept
// inputs.

// The rowset XML reader: what it reads, its writer must write and it must read back.
int fuzzRowsetXml(const std::uint8_t *data, std::size_t size);

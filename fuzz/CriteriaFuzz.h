#pragma once

#include <cstddef>
#include <cstdint>

// Filter and sort criteria on a small record set of every field type: the first
// line of the input is the filter, the rest the sort. Bad criteria raise DataError
// and leave the record set as it was.
int fuzzCriteria(const std::uint8_t *data, std::size_t size);

#pragma once

#include <cstddef>
#include <cstdint>

// Parameter texts through the service registry, on a temporary database with the
// demo data: the first line names the service, the rest is its parameter text. A
// refused call answers a negative number with a Chinese reason and writes nothing.
int fuzzServiceParams(const std::uint8_t *data, std::size_t size);

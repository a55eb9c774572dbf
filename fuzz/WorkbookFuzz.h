#pragma once

#include <cstddef>
#include <cstdint>

// The workbook reader through its query interface, as the import and bwctl call it:
// the input is the file, read with the import's query and as a whole first sheet.
// A file that cannot be read raises WorkbookError with a Chinese reason. The two
// targets differ in their seeds (Open XML, BIFF8); the reader picks by content.
int fuzzXlsx(const std::uint8_t *data, std::size_t size);
int fuzzXls(const std::uint8_t *data, std::size_t size);

#include "SheetCells.h"

#include "WorkbookError.h"

#include <algorithm>

SheetCells::SheetCells(CellRange range)
    : m_range(range)
    , m_lastRows(std::size_t(range.lastColumn - range.firstColumn + 1), 0)
{
}

void SheetCells::reserve(qint64 cells)
{
    // Untouched, the room costs address space only.
    m_entries.reserve(std::size_t(std::clamp<qint64>(cells, 0, MaxCells)));
}

std::uint32_t SheetCells::addString(QStringView text)
{
    if (qsizetype(m_stringEnds.size()) >= MaxStrings || m_pool.size() + text.size() > MaxTextCharacters)
        throw WorkbookError::tooLarge();
    m_pool.append(text);
    m_stringEnds.push_back(std::uint32_t(m_pool.size()));
    return std::uint32_t(m_stringEnds.size() - 1);
}

void SheetCells::addText(int row, int column, std::uint32_t stringIndex)
{
    if (!contains(row, column))
        return;
    append(row, column, CellKind::Text).text = stringIndex;
    m_textInCells += stringLength(stringIndex);
}

void SheetCells::addText(int row, int column, QStringView text)
{
    if (!contains(row, column))
        return;
    const std::uint32_t index = addString(text);
    append(row, column, CellKind::Text).text = index;
    m_textInCells += text.size();
}

void SheetCells::add(int row, int column, CellKind kind, double number)
{
    if (!contains(row, column))
        return;
    append(row, column, kind).number = number;
}

SheetCells::Entry &SheetCells::append(int row, int column, CellKind kind)
{
    if (qsizetype(m_entries.size()) >= MaxCells)
        throw WorkbookError::tooLarge();
    if (!m_entries.empty()) {
        const Entry &last = m_entries.back();
        if (std::uint32_t(row) < last.row || (std::uint32_t(row) == last.row && column <= last.column))
            m_ordered = false;
    }
    std::uint32_t &lastRow = m_lastRows[std::size_t(column - m_range.firstColumn)];
    lastRow = std::max(lastRow, std::uint32_t(row) + 1);
    Entry &e = m_entries.emplace_back();
    e.row = std::uint32_t(row);
    e.column = std::uint16_t(column);
    e.kind = kind;
    return e;
}

void SheetCells::finish()
{
    if (!m_ordered) {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        // Of two cells at one place the later one stands.
        auto out = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            auto next = it + 1;
            if (next != m_entries.end() && next->row == it->row && next->column == it->column)
                continue;
            *out++ = *it;
        }
        m_entries.erase(out, m_entries.end());
        m_ordered = true;
    }
    // A field costs the record set its rows up to its last value only, so a stray
    // cell far from the others is cheap; the limit counts what will be held. A text
    // replaced by a later cell at its place still counts: the limit errs on the safe side.
    qint64 grid = 0;
    int lastColumn = -1;
    for (std::size_t field = 0; field < m_lastRows.size(); ++field) {
        if (m_lastRows[field] == 0)
            continue;
        grid += qint64(m_lastRows[field]) - m_range.firstRow;
        lastColumn = m_range.firstColumn + int(field);
    }
    if (grid > MaxGrid || m_textInCells > MaxRecordText)
        throw WorkbookError::tooLarge();
    m_recordCount = m_entries.empty() ? 0 : int(m_entries.back().row) - m_range.firstRow + 1;
    m_fieldCount = lastColumn < 0 ? 0 : lastColumn - m_range.firstColumn + 1;
}

CellValue SheetCells::value(int record, int field) const
{
    const std::uint32_t row = std::uint32_t(m_range.firstRow + record);
    const std::uint16_t column = std::uint16_t(m_range.firstColumn + field);
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::pair(row, column),
                                     [](const Entry &e, const std::pair<std::uint32_t, std::uint16_t> &key) {
                                         return e.row != key.first ? e.row < key.first : e.column < key.second;
                                     });
    CellValue v;
    if (it == m_entries.end() || it->row != row || it->column != column)
        return v;
    v.present = true;
    v.kind = it->kind;
    if (it->kind == CellKind::Text)
        v.text = string(it->text).toString();
    else
        v.number = it->number;
    return v;
}

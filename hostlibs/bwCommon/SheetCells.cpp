#include "SheetCells.h"

#include "WorkbookError.h"

#include <algorithm>

SheetCells::SheetCells(CellRange range)
    : m_range(range)
{
}

void SheetCells::expectLastRow(int row)
{
    if (row >= m_range.firstRow)
        m_expectedRows = std::size_t(std::min(row, m_range.lastRow) - m_range.firstRow + 1);
}

void SheetCells::expectCells(qint64 cells)
{
    m_expectedCells = std::clamp<qint64>(cells, 0, MaxGrid);
    m_expectedRows = std::size_t(std::min<qint64>(m_expectedCells, qint64(m_range.lastRow) - m_range.firstRow + 1));
}

void SheetCells::expectStringCharacters(qint64 characters)
{
    m_pool.reserve(qsizetype(std::clamp<qint64>(characters, 0, MaxTextCharacters)));
}

std::uint32_t SheetCells::addString(QStringView text)
{
    if (qsizetype(m_stringEnds.size()) >= MaxStrings || m_pool.size() + text.size() > MaxTextCharacters)
        throw WorkbookError::tooLarge();
    m_pool.append(text);
    m_stringEnds.push_back(std::uint32_t(m_pool.size()));
    return std::uint32_t(m_stringEnds.size() - 1);
}

RecordsetStore::Cell *SheetCells::placeElsewhere(Field &f, std::size_t at, CellKind kind, int row, int column)
{
    if (at == f.cells.size() && at < f.cells.capacity())
        throw WorkbookError::tooLarge(); // the grid's limit, counted by place()
    if (at < f.cells.size() && f.kinds[at] != 0)
        throw WorkbookError::cellTwice(m_sheetName, row, column);
    if (at >= f.cells.size()) {
        // The field reaches its new last cell; what lies between is Null and costs the
        // record set as much as the cells, so the limit counts it.
        m_grid += qint64(at + 1 - f.cells.size());
        if (m_grid > MaxGrid)
            throw WorkbookError::tooLarge();
        if (f.cells.empty() && at < m_expectedRows && m_reserved + qint64(m_expectedRows) <= m_expectedCells) {
            // Room only: untouched, it costs address space, however wrong the hint.
            m_reserved += qint64(m_expectedRows);
            f.cells.reserve(m_expectedRows);
            f.kinds.reserve(m_expectedRows);
            f.nulls.reserve((m_expectedRows + 63) / 64);
        }
        RecordsetStore::Cell zero;
        zero.integer = 0;
        f.cells.resize(at + 1, zero);
        f.kinds.resize(at + 1, 0);
        f.nulls.resize((at + 64) / 64, ~quint64(0));
    }
    f.kinds[at] = std::uint8_t(1 + unsigned(kind));
    mark(f, at, kind);
    return &f.cells[at];
}

void SheetCells::addText(int row, int column, std::uint32_t stringIndex)
{
    // Outside the range a text of blanks shows nothing: it is no value below the range.
    if (!contains(row, column)) {
        if (!string(stringIndex).trimmed().isEmpty())
            noteOutside(row, column);
        return;
    }
    RecordsetStore::Cell *cell = place(row, column, CellKind::Text);
    if (!cell)
        return;
    const std::uint32_t length = m_stringEnds[stringIndex] - stringBegin(stringIndex);
    // A text shown by many cells is held by each.
    m_recordText += length;
    if (m_recordText > MaxRecordText)
        throw WorkbookError::tooLarge();
    cell->text.offset = stringBegin(stringIndex);
    cell->text.length = length;
}

void SheetCells::addText(int row, int column, QStringView text)
{
    if (contains(row, column))
        addText(row, column, addString(text));
    else if (!text.trimmed().isEmpty())
        noteOutside(row, column);
}

void SheetCells::finish()
{
    constexpr std::uint8_t text = 1 + unsigned(CellKind::Text);
    std::size_t rows = 0;
    int lastField = -1;
    std::vector<qsizetype> lengths(m_fields.size(), 0);
    qsizetype total = 0;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        Field &f = m_fields[i];
        if (f.cells.empty())
            continue;
        if (f.cells.capacity() > f.cells.size() + f.cells.size() / 4 + 64) {
            // The room a wrong hint made is handed back.
            f.cells.shrink_to_fit();
            f.kinds.shrink_to_fit();
            f.nulls.shrink_to_fit();
        }
        rows = std::max(rows, f.cells.size());
        lastField = int(i);
        for (std::size_t r = 0; r < f.cells.size(); ++r) {
            if (f.kinds[r] == text)
                lengths[i] += f.cells[r].text.length;
        }
        total += lengths[i];
    }
    // The text cells are slices of the workbook's texts. When the range shows a good
    // part of them, its text fields share them as they are (a QString is shared, not
    // copied); otherwise each field takes a copy of just its own.
    const bool share = total * 4 >= m_pool.size();
    if (share)
        m_pool.squeeze(); // the room the reading kept is of no use to the record set
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        Field &f = m_fields[i];
        if (lengths[i] == 0)
            continue;
        if (share) {
            f.pool = m_pool;
            continue;
        }
        f.pool.reserve(lengths[i]); // exactly: a plain resize would leave room to grow
        f.pool.resize(lengths[i]);
        char16_t *out = reinterpret_cast<char16_t *>(f.pool.data());
        const char16_t *in = reinterpret_cast<const char16_t *>(m_pool.constData());
        quint32 used = 0;
        for (std::size_t r = 0; r < f.cells.size(); ++r) {
            if (f.kinds[r] != text)
                continue;
            RecordsetStore::Cell &cell = f.cells[r];
            std::copy_n(in + cell.text.offset, cell.text.length, out + used);
            cell.text.offset = used;
            used += cell.text.length;
        }
    }
    m_fields.resize(std::size_t(lastField + 1));
    m_recordCount = int(rows);
    m_fieldCount = lastField + 1;
}

CellValue SheetCells::value(int record, int field) const
{
    CellValue v;
    if (field < 0 || field >= int(m_fields.size()))
        return v;
    const Field &f = m_fields[std::size_t(field)];
    if (record < 0 || std::size_t(record) >= f.kinds.size() || f.kinds[std::size_t(record)] == 0)
        return v;
    v.present = true;
    v.kind = CellKind(f.kinds[std::size_t(record)] - 1);
    const RecordsetStore::Cell &cell = f.cells[std::size_t(record)];
    switch (v.kind) {
    case CellKind::Text: v.text = QStringView(f.pool).sliced(cell.text.offset, cell.text.length).toString(); break;
    case CellKind::Boolean: v.number = double(cell.integer); break;
    case CellKind::Error: break;
    default: v.number = cell.real; break;
    }
    return v;
}

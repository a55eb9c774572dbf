/*
 * Keeps a grid's list of columns and tells the grid about each change in two steps, before and
 * after the vector is altered, so that the model's begin and end calls enclose the change. Add()
 * also ends the default state, while append() and clearColumns() leave it as it is, which lets the
 * grid rebuild its default columns through them.
 */
#include "TDBGridColumnsEh.h"

#include "TColumnEh.h"
#include "TDBGridEh.h"

TDBGridColumnsEh::TDBGridColumnsEh(TDBGridEh *grid)
    : m_grid(grid)
{
}

TDBGridColumnsEh::~TDBGridColumnsEh() = default;

TColumnEh *TDBGridColumnsEh::Items(int index) const
{
    return index >= 0 && index < Count() ? m_columns[size_t(index)].get() : nullptr;
}

int TDBGridColumnsEh::IndexOf(const TColumnEh *column) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_columns[size_t(i)].get() == column)
            return i;
    }
    return -1;
}

TColumnEh *TDBGridColumnsEh::append()
{
    const int at = Count();
    m_grid->columnsInserting(at, at);
    m_columns.push_back(std::make_unique<TColumnEh>(this));
    m_grid->columnsInserted();
    return m_columns.back().get();
}

TColumnEh *TDBGridColumnsEh::Add()
{
    if (m_default) {
        clearColumns();
        m_default = false;
    }
    return append();
}

void TDBGridColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_grid->columnsRemoving(index, index);
    m_columns.erase(m_columns.begin() + index);
    m_grid->columnsRemoved();
}

void TDBGridColumnsEh::Remove(TColumnEh *column)
{
    // A column that is not in the list gives -1 here, which Delete() ignores.
    Delete(IndexOf(column));
}

void TDBGridColumnsEh::clearColumns()
{
    if (m_columns.empty())
        return;
    m_grid->columnsRemoving(0, Count() - 1);
    m_columns.clear();
    m_grid->columnsRemoved();
}

void TDBGridColumnsEh::Clear()
{
    clearColumns();
}

void TDBGridColumnsEh::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    m_grid->columnMoving(from, to);
    auto column = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    // The target is the index after the removal: moving 0 to 2 in A B C D leaves B C D, then gives
    // B C A D.
    m_columns.insert(m_columns.begin() + to, std::move(column));
    m_grid->columnMoved();
}

#pragma once

#include "FrameworkUiGlobal.h"

#include <memory>
#include <vector>

class TColumnEh;
class TDBGridEh;

// The columns of a grid, in display order. Until a host adds one, the grid shows a
// column per field of its data set (the default state).
class FRAMEWORKUI_EXPORT TDBGridColumnsEh
{
public:
    explicit TDBGridColumnsEh(TDBGridEh *grid);
    ~TDBGridColumnsEh();
    TDBGridColumnsEh(const TDBGridColumnsEh &) = delete;
    TDBGridColumnsEh &operator=(const TDBGridColumnsEh &) = delete;

    TDBGridEh *Grid() const { return m_grid; }

    int Count() const { return int(m_columns.size()); }
    TColumnEh *Items(int index) const;
    TColumnEh *operator[](int index) const { return Items(index); }
    int IndexOf(const TColumnEh *column) const;

    // A new column at the end; the first one a host adds drops the default columns.
    TColumnEh *Add();
    // Frees the column.
    void Delete(int index);
    void Remove(TColumnEh *column);
    void Clear();
    // Out-of-range positions are ignored.
    void Move(int from, int to);

    bool IsDefault() const { return m_default; }

private:
    friend class TDBGridEh;

    TColumnEh *append();
    void clearColumns();

    TDBGridEh *m_grid; // Not owned.
    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    bool m_default = true;
};

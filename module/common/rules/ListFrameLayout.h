#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A user's arrangement of a list's columns and its sort, as it is kept between starts,
// apart from any widget.

struct ListColumnLayout
{
    QString field;
    int width = 0; // pixels at the layout's pixelsPerInch
    bool visible = true;

    bool operator==(const ListColumnLayout &) const = default;
};

struct ListLayout
{
    std::vector<ListColumnLayout> columns; // in the order shown
    QString sortField;                     // empty: the list's own order
    bool sortDescending = false;
    int pixelsPerInch = 96;

    bool operator==(const ListLayout &) const = default;
};

// Widths beyond these are not a user's: such a column gets its default width.
inline constexpr int kListColumnMinWidth = 1;
inline constexpr int kListColumnMaxWidth = 10000;

// The layout as kept: a JSON object.
QString ListLayoutText(const ListLayout &layout);
// Nothing when the text is no layout; a column entry that does not read is left out.
std::optional<ListLayout> ReadListLayout(QStringView text);

// What a kept layout gives a list whose columns are now `defaults` (in their default
// order, widths and visibility, at `pixelsPerInch`): the kept order, widths (scaled
// from the kept pixels per inch) and visibility of the columns that still exist; a
// column that is new since goes right after the column before it in the default
// order; a width that is no width takes the default one. When no column would show,
// the default visibility returns. A sort by a column that is gone is dropped.
ListLayout MergeListLayout(const ListLayout &saved, const ListLayout &defaults, int pixelsPerInch);

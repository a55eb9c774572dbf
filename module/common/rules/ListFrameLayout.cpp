/*
 * Converts a column arrangement to compact JSON and back, and fits a kept arrangement to the
 * columns a list has now. ReadListLayout rejects a broken document whole but merely drops a bad
 * column entry or sort. Its result is meant for MergeListLayout, which makes the checks the reader
 * leaves out: width limits, repeated or vanished fields, and a layout with nothing visible. The
 * functions share no state and leave their arguments unchanged.
 */
#include "ListFrameLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Case is ignored, so a kept name still finds its column when only the case of its letters
// differs; the merged layout then takes the spelling of the defaults.
bool sameField(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An integer of the JSON text, or nothing.
std::optional<int> wholeNumber(const QJsonValue &value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double outside the range of int is
    // undefined. 120.0 gives 120, while 120.5 gives nothing.
    if (number != std::floor(number) || number < low || number > high)
        return std::nullopt;
    return int(number);
}

} // namespace

QString ListLayoutText(const ListLayout &layout)
{
    QJsonArray columns;
    for (const ListColumnLayout &column : layout.columns)
        columns.append(QJsonObject{{u"field"_s, column.field}, {u"width"_s, column.width}, {u"visible"_s, column.visible}});
    QJsonObject root{{u"pixelsPerInch"_s, layout.pixelsPerInch}, {u"columns"_s, columns}};
    // Without a sort field the whole "sort" object is left out, and reading the text back yields
    // an empty field and an ascending sort.
    if (!layout.sortField.isEmpty())
        root.insert(u"sort"_s, QJsonObject{{u"field"_s, layout.sortField}, {u"descending"_s, layout.sortDescending}});
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

std::optional<ListLayout> ReadListLayout(QStringView text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (!root.value(u"columns").isArray())
        return std::nullopt;
    ListLayout layout;
    // A missing value keeps the default of 96, but one that is present and unusable rejects the
    // whole layout, since the widths are measured by it.
    if (root.contains(u"pixelsPerInch")) {
        const std::optional<int> ppi = wholeNumber(root.value(u"pixelsPerInch"), 24, 2400);
        if (!ppi)
            return std::nullopt;
        layout.pixelsPerInch = *ppi;
    }
    for (const QJsonValue &entry : root.value(u"columns").toArray()) {
        // An entry that is not an object becomes an empty one here, so its field is empty and it
        // is skipped below.
        const QJsonObject column = entry.toObject();
        const QString field = column.value(u"field").toString();
        const QJsonValue visible = column.value(u"visible");
        if (field.isEmpty() || !visible.isBool())
            continue;
        // A width that does not read is told by 0, so that the default width takes its place.
        const int width = wholeNumber(column.value(u"width"), 0, std::numeric_limits<int>::max()).value_or(0);
        layout.columns.push_back({field, width, visible.toBool()});
    }
    const QJsonObject sort = root.value(u"sort").toObject();
    // Both members must have the right type, or the layout is returned without a sort.
    if (sort.value(u"field").isString() && sort.value(u"descending").isBool()) {
        layout.sortField = sort.value(u"field").toString();
        layout.sortDescending = sort.value(u"descending").toBool();
    }
    return layout;
}

ListLayout MergeListLayout(const ListLayout &saved, const ListLayout &defaults, int pixelsPerInch)
{
    ListLayout merged;
    merged.pixelsPerInch = pixelsPerInch;
    // Marks the default columns already taken over, so that each enters the merged layout at most
    // once.
    std::vector<bool> placed(defaults.columns.size(), false);
    for (const ListColumnLayout &kept : saved.columns) {
        size_t d = 0;
        while (d < defaults.columns.size() && (placed[d] || !sameField(defaults.columns[d].field, kept.field)))
            ++d;
        if (d == defaults.columns.size())
            continue; // gone, or named twice
        placed[d] = true;
        const int keptPpi = saved.pixelsPerInch > 0 ? saved.pixelsPerInch : pixelsPerInch;
        // A width of 100 kept at 96 pixels per inch becomes 100 * 144 / 96 = 150 at 144. The
        // product is formed in double, so a huge kept width cannot overflow int before the limits
        // are tested. A width of 0 stays 0, falls below the minimum and gives way to the default,
        // which is already at the target resolution.
        const double scaled = std::round(double(kept.width) * pixelsPerInch / keptPpi);
        const int width = scaled >= kListColumnMinWidth && scaled <= kListColumnMaxWidth ? int(scaled)
                                                                                         : defaults.columns[d].width;
        merged.columns.push_back({defaults.columns[d].field, width, kept.visible});
    }
    // Columns new since the layout was kept, in default order: each after the one
    // before it there, which is placed by then.
    for (size_t d = 0; d < defaults.columns.size(); ++d) {
        if (placed[d])
            continue;
        auto at = merged.columns.begin();
        if (d > 0) {
            const QString &before = defaults.columns[d - 1].field;
            at = std::find_if(merged.columns.begin(), merged.columns.end(),
                              [&before](const ListColumnLayout &c) { return c.field == before; });
            at = at == merged.columns.end() ? merged.columns.end() : at + 1;
        }
        merged.columns.insert(at, defaults.columns[d]);
    }
    const bool anyShown = std::any_of(merged.columns.begin(), merged.columns.end(),
                                      [](const ListColumnLayout &c) { return c.visible; });
    if (!anyShown) {
        for (ListColumnLayout &column : merged.columns) {
            const auto d = std::find_if(defaults.columns.begin(), defaults.columns.end(),
                                        [&column](const ListColumnLayout &c) { return c.field == column.field; });
            // The search cannot fail, because each merged column carries a field name copied from
            // the defaults; that is why the iterator is used without a test.
            column.visible = d->visible;
        }
    }
    const auto sorted = std::find_if(merged.columns.begin(), merged.columns.end(),
                                     [&saved](const ListColumnLayout &c) { return sameField(c.field, saved.sortField); });
    if (!saved.sortField.isEmpty() && sorted != merged.columns.end()) {
        merged.sortField = sorted->field;
        merged.sortDescending = saved.sortDescending;
    }
    return merged;
}

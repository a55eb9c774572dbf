#include "SheetRecordset.h"

#include "Variant.h"
#include "SheetCells.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned kindBit(CellKind kind)
{
    return 1u << unsigned(kind);
}

FieldType fieldTypeOf(unsigned kinds)
{
    switch (kinds) {
    case kindBit(CellKind::Number): return FieldType::Double;
    case kindBit(CellKind::DateTime): return FieldType::DateTime;
    case kindBit(CellKind::Boolean): return FieldType::Boolean;
    case 0:
    case kindBit(CellKind::Text): return FieldType::Text;
    default:
        // Cells of several kinds (a title over dates, say) keep each its own.
        return FieldType::Variant;
    }
}

QString textOf(const SheetCells &cells, const SheetCells::Entry &e)
{
    switch (e.kind) {
    case CellKind::Text: return cells.string(e.text);
    case CellKind::Number: return Variant::shortestText(e.number);
    case CellKind::DateTime: return Variant::toText(QVariant::fromValue(DateTime(e.number)));
    case CellKind::Boolean: return Variant::toText(QVariant(e.number != 0));
    case CellKind::Error: break;
    }
    return {};
}

} // namespace

RecordsetPtr SheetRecordset::build(const SheetCells &cells, bool firstRowNames)
{
    const CellRange &range = cells.range();
    const int fieldCount = std::max(cells.fieldCount(), 1);
    const auto &entries = cells.entries();
    const std::uint32_t dataFirstRow = std::uint32_t(range.firstRow + (firstRowNames ? 1 : 0));

    QStringList names;
    for (int i = 0; i < fieldCount; ++i)
        names.append(u"F"_s + QString::number(i + 1));
    auto it = entries.begin();
    if (firstRowNames) {
        QSet<QString> used;
        QStringList given(fieldCount);
        for (; it != entries.end() && it->row < dataFirstRow; ++it) {
            if (it->kind != CellKind::Error)
                given[it->column - range.firstColumn] = textOf(cells, *it).trimmed();
        }
        for (int i = 0; i < fieldCount; ++i) {
            if (!given[i].isEmpty() && !used.contains(given[i].toLower()))
                names[i] = given[i];
            used.insert(names[i].toLower());
        }
    }
    const auto dataBegin = it;

    std::vector<unsigned> kinds(std::size_t(fieldCount), 0);
    for (auto e = dataBegin; e != entries.end(); ++e) {
        if (e->kind != CellKind::Error)
            kinds[e->column - range.firstColumn] |= kindBit(e->kind);
    }
    QList<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        FieldDef f;
        f.name = names[i];
        f.type = fieldTypeOf(kinds[std::size_t(i)]);
        fields.append(f);
    }

    RecordsetBuilder builder(fields);
    const qsizetype records = qsizetype(cells.recordCount()) - (firstRowNames ? 1 : 0);
    if (records > 0)
        builder.reserve(records);
    std::uint32_t row = dataFirstRow;
    for (qsizetype r = 0; r < records; ++r, ++row) {
        builder.addRow();
        for (; it != entries.end() && it->row == row; ++it) {
            const int column = it->column - range.firstColumn;
            if (it->kind == CellKind::Error)
                continue;
            switch (fields[column].type) {
            case FieldType::Double: builder.setDouble(column, it->number); break;
            case FieldType::DateTime: builder.setDateTime(column, DateTime(it->number)); break;
            case FieldType::Boolean: builder.setBool(column, it->number != 0); break;
            case FieldType::Variant:
                switch (it->kind) {
                case CellKind::Number: builder.setDouble(column, it->number); break;
                case CellKind::DateTime: builder.setDateTime(column, DateTime(it->number)); break;
                case CellKind::Boolean: builder.setBool(column, it->number != 0); break;
                case CellKind::Text: builder.setText(column, cells.string(it->text)); break;
                case CellKind::Error: break;
                }
                break;
            default:
                if (it->kind == CellKind::Text)
                    builder.setText(column, cells.string(it->text));
                else
                    builder.setText(column, textOf(cells, *it));
                break;
            }
        }
    }
    return builder.build();
}

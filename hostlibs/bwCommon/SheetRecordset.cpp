#include "SheetRecordset.h"

#include "RecordsetStore.h"
#include "SheetCells.h"
#include "Variant.h"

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
    case CellKind::Text: return cells.string(e.text).toString();
    case CellKind::Number: return Variant::shortestText(e.number);
    case CellKind::DateTime: return Variant::toText(QVariant::fromValue(DateTime(e.number)));
    case CellKind::Boolean: return Variant::toText(QVariant(e.number != 0));
    case CellKind::Error: break;
    }
    return {};
}

// What a field will hold, gathered before anything is stored.
struct FieldPlan
{
    unsigned kinds = 0;
    std::size_t extent = 0; // records up to the field's last value
    qsizetype textLength = 0;
};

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

    std::vector<FieldPlan> plans(static_cast<std::size_t>(fieldCount));
    for (auto e = dataBegin; e != entries.end(); ++e) {
        if (e->kind == CellKind::Error)
            continue; // an empty cell: Null, as every row past a field's end is
        FieldPlan &plan = plans[std::size_t(e->column - range.firstColumn)];
        plan.kinds |= kindBit(e->kind);
        plan.extent = e->row - dataFirstRow + 1;
        if (e->kind == CellKind::Text)
            plan.textLength += cells.stringLength(e->text);
    }
    QList<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        FieldDef f;
        f.name = names[i];
        f.type = fieldTypeOf(plans[std::size_t(i)].kinds);
        fields.append(f);
    }

    // Filled by position: a field holds cells only as far as its last value, so the
    // space between a sheet's cells costs nothing.
    auto store = std::make_shared<RecordsetStore>(fields);
    const qsizetype records = std::max<qsizetype>(qsizetype(cells.recordCount()) - (firstRowNames ? 1 : 0), 0);
    store->setNullRows(records);
    struct Target
    {
        RecordsetStore::Cell *cells;
        quint64 *nulls;
        RecordsetStore::Kind *kinds; // Variant fields only
        char16_t *text;
        quint32 textUsed;
    };
    std::vector<Target> targets(static_cast<std::size_t>(fieldCount));
    RecordsetStore::Cell zero;
    zero.integer = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const FieldPlan &plan = plans[std::size_t(i)];
        RecordsetStore::Column &column = store->column(i);
        column.cells.assign(plan.extent, zero);
        column.nulls.assign((plan.extent + 63) / 64, ~quint64(0));
        if (column.type == FieldType::Variant)
            column.kinds.assign(plan.extent, RecordsetStore::Kind::Text);
        column.pool.reserve(plan.textLength); // exactly: a plain resize would leave room to grow
        column.pool.resize(plan.textLength);
        targets[std::size_t(i)] = {column.cells.data(), column.nulls.data(),
                                   column.type == FieldType::Variant ? column.kinds.data() : nullptr,
                                   reinterpret_cast<char16_t *>(column.pool.data()), 0};
    }
    for (auto e = dataBegin; e != entries.end(); ++e) {
        if (e->kind == CellKind::Error)
            continue;
        Target &t = targets[std::size_t(e->column - range.firstColumn)];
        const std::size_t row = e->row - dataFirstRow;
        RecordsetStore::Cell &cell = t.cells[row];
        RecordsetStore::Kind kind = RecordsetStore::Kind::Text;
        switch (e->kind) {
        case CellKind::Number:
            cell.real = e->number;
            kind = RecordsetStore::Kind::Double;
            break;
        case CellKind::DateTime:
            cell.real = e->number;
            kind = RecordsetStore::Kind::DateTime;
            break;
        case CellKind::Boolean:
            cell.integer = e->number != 0;
            kind = RecordsetStore::Kind::Boolean;
            break;
        case CellKind::Text: {
            const QStringView text = cells.string(e->text);
            cell.text.offset = t.textUsed;
            cell.text.length = quint32(text.size());
            std::copy(text.utf16(), text.utf16() + text.size(), t.text + t.textUsed);
            t.textUsed += quint32(text.size());
            break;
        }
        case CellKind::Error: break;
        }
        if (t.kinds)
            t.kinds[row] = kind;
        t.nulls[row >> 6] &= ~(quint64(1) << (row & 63));
    }
    return std::make_shared<Recordset>(std::move(store));
}

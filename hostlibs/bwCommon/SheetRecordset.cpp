/*
 * Names, types and hands over the columns that SheetCells collected. Names come first, while the
 * title row is still in the columns; then that row is dropped and the field types are chosen from
 * the kinds of cells seen. Last, the cell, null and text vectors are moved into a RecordsetStore,
 * so the source cells are spent afterwards.
 */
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

// `kinds` is a set of bits, one per CellKind. A single bit gives its own type; Number with Text is
// 1 | 8 = 9, matches no case and becomes Variant. Error cells set no bit, so a field of nothing
// else is Text.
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

QString textOf(const CellValue &v)
{
    if (!v.present)
        return {};
    switch (v.kind) {
    case CellKind::Text: return v.text;
    case CellKind::Number: return Variant::shortestText(v.number);
    case CellKind::DateTime: return Variant::toText(QVariant::fromValue(DateTime(v.number)));
    case CellKind::Boolean: return Variant::toText(QVariant(v.number != 0));
    // An error cell is present but has no text, so as a title it leaves the field its F name.
    case CellKind::Error: break;
    }
    return {};
}

// The field without its first row (the titles).
void dropFirstRow(SheetCells::Field &f)
{
    if (f.cells.empty())
        return;
    f.cells.erase(f.cells.begin());
    f.kinds.erase(f.kinds.begin());
    // Bit r of the null bits belongs to row r, so losing row 0 shifts all of them down by one. Bit
    // 0 of the next word moves into bit 63: row 64 becomes row 63. Past the last word a set bit,
    // meaning Null, comes in.
    for (std::size_t w = 0; w < f.nulls.size(); ++w) {
        const quint64 next = w + 1 < f.nulls.size() ? f.nulls[w + 1] : ~quint64(0);
        f.nulls[w] = (f.nulls[w] >> 1) | (next << 63);
    }
    // 65 rows take two words; the 64 left need one.
    f.nulls.resize((f.cells.size() + 63) / 64);
}

RecordsetStore::Kind storeKind(std::uint8_t kind)
{
    switch (kind) {
    case 1 + unsigned(CellKind::Number): return RecordsetStore::Kind::Double;
    case 1 + unsigned(CellKind::DateTime): return RecordsetStore::Kind::DateTime;
    case 1 + unsigned(CellKind::Boolean): return RecordsetStore::Kind::Boolean;
    default: return RecordsetStore::Kind::Text; // texts, and Null cells
    }
}

} // namespace

// Works on a copy, so the caller's cells stay usable.
RecordsetPtr SheetRecordset::build(const SheetCells &cells, bool firstRowNames)
{
    return build(SheetCells(cells), firstRowNames);
}

RecordsetPtr SheetRecordset::build(SheetCells &&cells, bool firstRowNames)
{
    const int fieldCount = std::max(cells.fieldCount(), 1);
    QStringList names;
    for (int i = 0; i < fieldCount; ++i)
        names.append(u"F"_s + QString::number(i + 1));
    if (firstRowNames) {
        QSet<QString> used;
        for (int i = 0; i < fieldCount; ++i) {
            const QString given = textOf(cells.value(0, i)).trimmed();
            // Titles are compared without case: after "Name", a second column titled "name" stays
            // F2.
            if (!given.isEmpty() && !used.contains(given.toLower()))
                names[i] = given;
            // The F name a column fell back to is taken too, so a later title "F1" is refused once
            // column 1 kept it.
            used.insert(names[i].toLower());
        }
    }

    std::vector<SheetCells::Field> &source = cells.fields();
    source.resize(std::size_t(fieldCount)); // an empty sheet still has F1
    QList<FieldDef> fields;
    fields.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        SheetCells::Field &f = source[std::size_t(i)];
        if (firstRowNames)
            dropFirstRow(f);
        FieldDef def;
        def.name = names[i];
        // With titles taken as names, the first row has no say in the type: a text title over
        // numbers gives Double. Kept as a record, the same cell makes the field Variant.
        def.type = fieldTypeOf(firstRowNames ? f.dataKinds : f.dataKinds | f.titleKinds);
        fields.append(def);
    }

    // The columns are the cells' own: each as long as its last cell, so the space
    // between a sheet's cells costs nothing.
    auto store = std::make_shared<RecordsetStore>(fields);
    // Ten sheet rows with titles give nine records; an empty sheet would give -1 without the lower
    // bound.
    store->setNullRows(std::max<qsizetype>(qsizetype(cells.recordCount()) - (firstRowNames ? 1 : 0), 0));
    for (int i = 0; i < fieldCount; ++i) {
        SheetCells::Field &f = source[std::size_t(i)];
        RecordsetStore::Column &column = store->column(i);
        // Only a Variant column needs a kind for each row; elsewhere the column's type tells it.
        if (column.type == FieldType::Variant) {
            column.kinds.resize(f.kinds.size());
            std::transform(f.kinds.begin(), f.kinds.end(), column.kinds.begin(), storeKind);
        }
        column.cells = std::move(f.cells);
        column.nulls = std::move(f.nulls);
        column.pool = std::move(f.pool);
    }
    return std::make_shared<Recordset>(std::move(store));
}

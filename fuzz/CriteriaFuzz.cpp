/*
 * Splits the fuzz input at its first newline into a filter and a sort, applies both to a fixed set
 * of six rows and walks the rows that remain. A DataError is an accepted answer, after which the
 * state is checked; a failed check aborts, which the fuzzer reports as a crash. The record set is
 * built anew on each call, so no input affects the next.
 */
#include "CriteriaFuzz.h"

#include "DataError.h"
#include "DateTime.h"
#include "Recordset.h"

#include <QString>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

RecordsetPtr sample()
{
    RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer},
                        {u"Field Space Text"_s, FieldType::Text, 20},
                        {u"en_je"_s, FieldType::Currency},
                        {u"en_bcd"_s, FieldType::Numeric, 0, 18, 6},
                        {u"d_rq"_s, FieldType::DateTime},
                        {u"l_flag"_s, FieldType::Boolean},
                        {u"f_real"_s, FieldType::Double},
                        {u"l_big"_s, FieldType::BigInt}});
    for (int i = 0; i < 6; ++i) {
        b.addRow();
        b.setInt(0, i);
        // Row 3 is given no text, so criteria also meet a field that was never set.
        if (i != 3)
            b.setText(1, i % 2 ? u"甲'乙"_s : u"abc"_s);
        b.setDouble(2, 1234.5 * i);
        b.setDouble(3, 0.125 * i);
        b.setDateTime(4, DateTime::fromParts(2026, 12, 1 + i));
        b.setBool(5, i % 2 == 0);
        b.setDouble(6, -1.5 * i);
        // From row 1 on the values exceed 32 bits: row 1 holds 1099511627776.
        b.setInt(7, qint64(i) << 40);
    }
    return b.build();
}

} // namespace

int fuzzCriteria(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(u'\n');
    const QString filter = newline < 0 ? input : input.left(newline);
    const QString sort = newline < 0 ? QString() : input.mid(newline + 1);

    const RecordsetPtr rows = sample();
    try {
        rows->setFilter(filter);
    } catch (const DataError &) {
        if (!rows->filter().isEmpty() || rows->recordCount() != 6)
            std::abort(); // a refused filter leaves the rows as they were
    }
    try {
        // Runs even after a refused filter, so the sort is tried for every input.
        rows->setSort(sort);
    } catch (const DataError &) {
        if (!rows->sort().isEmpty())
            std::abort();
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        (void)rows->value(0);
    return 0;
}

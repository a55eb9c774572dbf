/*
 * Turns what the workbook classes read into short tagged strings that tests can compare. A query
 * text is parsed, the file read into SheetCells, and from there either shown cell by cell or built
 * into a Recordset and shown by rows. Both ways share the tags and the number and date formatting,
 * so one expected list suits either. WorkbookError passes through all of these functions except
 * readError, which turns it into text.
 */
#include "WorkbookReading.h"

#include "DateTime.h"
#include "SheetRecordset.h"
#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "WorkbookReader.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace WorkbookReading {

namespace {

QString showNumber(double v)
{
    // The fewest digits that still read back as the same double, so 0.25 shows as "0.25" and no
    // rounding hides a difference.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString showDate(double days)
{
    // Fractions of a second are not shown, so dates that differ only there compare equal.
    return ::DateTime(days).toQDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

} // namespace

QString defaultQuery()
{
    return u"select * from [$A1:IU65535]"_s;
}

QString fixture(const QString &name)
{
    // With BW_SOURCE_DIR unset the path starts at /tests, and reads fail as for a missing file.
    return qEnvironmentVariable("BW_SOURCE_DIR") + u"/tests/bwCommon/data/"_s + name;
}

SheetCells read(const QString &file, const QString &query)
{
    // The query is parsed before the file is touched, so a bad query is reported even when the
    // file is missing too.
    return WorkbookReader::read(file, WorkbookQuery::parse(query));
}

QString readError(const QString &file, const QString &query)
{
    try {
        read(file, query);
    } catch (const WorkbookError &e) {
        return e.message();
    }
    return u"(read without error)"_s;
}

QString show(const CellValue &v)
{
    // Tested first because the kind says nothing about a cell that is absent.
    if (!v.present)
        return u"null"_s;
    switch (v.kind) {
    case CellKind::Number: return u"N:"_s + showNumber(v.number);
    case CellKind::DateTime: return u"D:"_s + showDate(v.number);
    case CellKind::Boolean: return v.number != 0 ? u"B:true"_s : u"B:false"_s;
    case CellKind::Text: return u"T:"_s + v.text;
    case CellKind::Error: return u"error"_s;
    }
    return {};
}

QStringList record(const SheetCells &cells, int r)
{
    QStringList out;
    for (int f = 0; f < cells.fieldCount(); ++f)
        out.append(show(cells.value(r, f)));
    return out;
}

QStringList row(std::initializer_list<QString> leading, int fields)
{
    QStringList out(leading);
    // Only pads: a `leading` longer than `fields` is returned at its full length.
    while (out.size() < fields)
        out.append(u"null"_s);
    return out;
}

RecordsetPtr recordset(const QString &file, const QString &query)
{
    return SheetRecordset::build(read(file, query), false);
}

QList<QStringList> rows(const Recordset &rs)
{
    QList<QStringList> out;
    for (qsizetype i = 0; i < rs.recordCount(); ++i) {
        const Bookmark b = rs.rowAt(i);
        QStringList fields;
        for (int c = 0; c < rs.fieldCount(); ++c) {
            if (rs.isNullAt(b, c)) {
                fields.append(u"null"_s);
                continue;
            }
            // The type is asked for each cell, not each column, since one column can mix texts,
            // dates and numbers.
            switch (rs.cellTypeAt(b, c)) {
            case FieldType::Text: fields.append(u"T:"_s + rs.textAt(b, c).toString()); break;
            case FieldType::DateTime: fields.append(u"D:"_s + showDate(rs.numberAt(b, c))); break;
            case FieldType::Boolean: fields.append(rs.numberAt(b, c) != 0 ? u"B:true"_s : u"B:false"_s); break;
            default: fields.append(u"N:"_s + showNumber(rs.numberAt(b, c))); break;
            }
        }
        out.append(fields);
    }
    return out;
}

} // namespace WorkbookReading

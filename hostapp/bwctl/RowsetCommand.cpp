#include "RowsetCommand.h"

#include "DataError.h"
#include "DateTime.h"
#include "RowsetXml.h"
#include "Variant.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A text with tab, line feed, carriage return and backslash escaped, as in the rows.
QString escaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\t': result += u"\\t"; break;
        case u'\n': result += u"\\n"; break;
        case u'\r': result += u"\\r"; break;
        case u'\\': result += u"\\\\"; break;
        default: result += c;
        }
    }
    return result;
}

QString cellText(const Recordset &rs, Bookmark row, int column)
{
    if (rs.isNullAt(row, column))
        return u"\\N"_s;
    switch (rs.cellTypeAt(row, column)) {
    case FieldType::Integer:
    case FieldType::BigInt: return QString::number(rs.valueAt(row, column).toLongLong());
    case FieldType::Double: return Variant::shortestText(rs.numberAt(row, column));
    case FieldType::Currency:
    case FieldType::Numeric: return rs.decimalAt(row, column).toString();
    case FieldType::DateTime: {
        const DateTime value(rs.numberAt(row, column));
        const QString date = value.date().toString(u"yyyy-MM-dd");
        if (!value.hasTime())
            return date;
        const QTime time = value.time();
        return date + u'T' + time.toString(time.msec() ? u"HH:mm:ss.zzz" : u"HH:mm:ss");
    }
    case FieldType::Boolean: return rs.valueAt(row, column).toBool() ? u"true"_s : u"false"_s;
    case FieldType::Text: return escaped(rs.textAt(row, column));
    case FieldType::Variant: // a cell's own type is never Variant
        break;
    }
    return QString();
}

void printSchema(const Recordset &rs, QTextStream &out)
{
    for (int c = 0; c < rs.fieldCount(); ++c) {
        const FieldDef &field = rs.field(c);
        out << escaped(field.name) << '\t' << fieldTypeName(field.type) << '\t' << field.size << '\t' << field.precision
            << '\t' << field.scale;
        if (field.hidden)
            out << "\thidden";
        out << '\n';
    }
}

void printRows(const Recordset &rs, QTextStream &out)
{
    const int columns = rs.fieldCount();
    for (int c = 0; c < columns; ++c)
        out << (c ? "\t" : "") << escaped(rs.field(c).name);
    out << '\n';
    for (qsizetype i = 0; i < rs.recordCount(); ++i) {
        const Bookmark row = rs.rowAt(i);
        for (int c = 0; c < columns; ++c)
            out << (c ? "\t" : "") << cellText(rs, row, c);
        out << '\n';
    }
}

} // namespace

void printRowsetRows(const Recordset &recordset, QTextStream &out)
{
    printRows(recordset, out);
}

int rowsetCommand(CommandContext &context)
{
    const CommandLine &line = context.line;
    if (line.arguments().isEmpty())
        return context.refuse(u"缺少文件名"_s);
    const QString path = line.arguments().first();

    QFile file;
    const bool opened =
        path == u"-" ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        context.err << "bwctl rowset：无法打开文件“" << path << "”：" << file.errorString() << '\n';
        return 1;
    }
    const QByteArray xml = file.readAll();

    try {
        const RecordsetPtr rs = RowsetXml::read(xml);
        if (const QString filter = line.value(u"filter"); !filter.isEmpty())
            rs->setFilter(filter);
        if (const QString sort = line.value(u"sort"); !sort.isEmpty())
            rs->setSort(sort);
        if (line.isSet(u"schema"))
            printSchema(*rs, context.out);
        else
            printRows(*rs, context.out);
    } catch (const DataError &error) {
        context.err << "bwctl rowset：" << path << "：" << error.message() << '\n';
        return 1;
    }
    return 0;
}

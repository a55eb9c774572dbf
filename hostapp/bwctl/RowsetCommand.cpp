#include "RowsetCommand.h"

#include "DataError.h"
#include "DateTime.h"
#include "RowsetXml.h"
#include "Variant.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

struct Options
{
    QString file;
    QString filter;
    QString sort;
    bool schema = false;
};

// Fills the options; answers the reason when the arguments are wrong.
QString parseOptions(const QStringList &args, Options &options)
{
    bool haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        auto valueOf = [&](const QString &option, QString &value) -> QString {
            if (arg.startsWith(option + u'=')) {
                value = arg.mid(option.size() + 1);
                return {};
            }
            if (i + 1 >= args.size())
                return u"选项 %1 缺少取值"_s.arg(option);
            value = args[++i];
            return {};
        };
        QString reason;
        if (arg == u"--filter" || arg.startsWith(u"--filter="))
            reason = valueOf(u"--filter"_s, options.filter);
        else if (arg == u"--sort" || arg.startsWith(u"--sort="))
            reason = valueOf(u"--sort"_s, options.sort);
        else if (arg == u"--schema")
            options.schema = true;
        else if (arg.startsWith(u"--"))
            reason = u"未知的选项“%1”"_s.arg(arg);
        else if (haveFile)
            reason = u"多余的参数“%1”"_s.arg(arg);
        else {
            options.file = arg;
            haveFile = true;
        }
        if (!reason.isEmpty())
            return reason;
    }
    if (!haveFile)
        return u"缺少文件名"_s;
    return {};
}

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
    Options options;
    const QString reason = parseOptions(context.args, options);
    if (!reason.isEmpty()) {
        context.err << "bwctl rowset：" << reason << "\n用法：bwctl " << kRowsetUsage << '\n';
        return 1;
    }

    QFile file;
    const bool opened = options.file == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                             : (file.setFileName(options.file), file.open(QIODevice::ReadOnly));
    if (!opened) {
        context.err << "bwctl rowset：无法打开文件“" << options.file << "”：" << file.errorString() << '\n';
        return 1;
    }
    const QByteArray xml = file.readAll();

    try {
        const RecordsetPtr rs = RowsetXml::read(xml);
        if (!options.filter.isEmpty())
            rs->setFilter(options.filter);
        if (!options.sort.isEmpty())
            rs->setSort(options.sort);
        if (options.schema)
            printSchema(*rs, context.out);
        else
            printRows(*rs, context.out);
    } catch (const DataError &error) {
        context.err << "bwctl rowset：" << options.file << "：" << error.message() << '\n';
        return 1;
    }
    return 0;
}

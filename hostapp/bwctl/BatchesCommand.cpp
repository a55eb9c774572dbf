/*
 * Checks the book number, opens the gateway, calls the batch list service and prints its rows as
 * tab-separated lines. The column table pairs fields with titles, and its order is the order of
 * the output. Once the gateway is open, each return closes the session first.
 */
#include "BatchesCommand.h"

#include "CellText.h"
#include "DatabaseOptions.h"

#include "BussinessMethod.h"
#include "DataError.h"
#include "GatewaySession.h"
#include "Recordset.h"
#include "XmlToRecordSet.h"

using namespace Qt::StringLiterals;

namespace {

// The fields of the answer and the titles they are printed under.
const std::pair<const char16_t *, const char16_t *> kColumns[] = {
    {u"L_ID", u"批次"},           {u"l_ztbh", u"账套"},         {u"vc_user", u"导入用户"},
    {u"d_imported", u"导入时间"}, {u"l_count", u"条数"},        {u"vc_file", u"文件"},
    {u"vc_hash", u"请求摘要"},    {u"vc_revoker", u"撤销用户"}, {u"d_revoked", u"撤销时间"},
};

} // namespace

int batchesCommand(CommandContext &context)
{
    const QString book = context.line.value(u"book");
    bool numeric = false;
    // Only the flag is used, as the number travels on as text. Blanks around it are accepted here
    // and trimmed below, and a text that passes holds no quote that could end the XML attribute
    // early.
    book.toLongLong(&numeric);
    if (!numeric)
        return context.refuse(book.isEmpty() ? u"缺少 --book 账套"_s : u"账套“%1”不是整数"_s.arg(book));

    if (!DatabaseOptions::from(context.line).openGateway(context.err))
        return 1;
    QVariant result;
    QString error;
    const int code =
        BussinessMethod(u"UnderwriteTrade_Batch_List"_s, u"<Param ztbh=\"%1\"/>"_s.arg(book.trimmed()), result, error);
    RecordsetPtr rows;
    // The answer is parsed only when the code is not negative. A refusal prints the service's own
    // text; an answer without rows has none, so a fixed one is printed.
    if (code < 0 || !XmlToRecordSet(result, rows) || !rows) {
        context.err << "error: " << (code < 0 ? error : u"没有得到导入批次的列表"_s) << '\n';
        CloseGatewaySession();
        return 1;
    }
    try {
        QList<int> columns;
        QStringList titles;
        for (const auto &[field, title] : kColumns) {
            // All columns are looked up before the title row is printed, so a DataError raised
            // here leaves the output empty.
            columns.append(rows->requireField(QStringView(field)));
            titles.append(QString::fromUtf16(title));
        }
        context.out << titles.join(u'\t') << '\n';
        for (qsizetype i = 0; i < rows->recordCount(); ++i) {
            const Bookmark row = rows->rowAt(i);
            QStringList line;
            for (int column : columns)
                line.append(CellText(*rows, row, column));
            context.out << line.join(u'\t') << '\n';
        }
    } catch (const DataError &e) {
        context.err << "error: " << e.message() << '\n';
        CloseGatewaySession();
        return 1;
    }
    CloseGatewaySession();
    return 0;
}

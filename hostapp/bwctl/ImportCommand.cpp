#include "ImportCommand.h"

#include "DatabaseOptions.h"

#include "DateTime.h"
#include "Variant.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "GetLibProcAddress.h"
#include "XmlEscapeAttr.h"
#include "XmlToRecordSet.h"
#include "ReadExcelFile.h"
#include "ReadIniValue.h"
#include "bwDateToStr.h"
#include "bwMsgBox.h"
#include "UnderwriteImport.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

struct ImportOptions
{
    QString book;
    QString file;
    bool check = false;
    bool yes = false;
    bool again = false;
};

QString readOptions(const CommandLine &line, ImportOptions &options)
{
    options.book = line.value(u"book");
    options.file = line.arguments().value(0);
    options.check = line.isSet(u"check");
    options.yes = line.isSet(u"yes");
    options.again = line.isSet(u"again");
    bool number = false;
    options.book.toLongLong(&number);
    if (options.book.isEmpty())
        return u"缺少账套（--book N）"_s;
    if (!number)
        return u"账套“%1”不是数字"_s.arg(options.book);
    if (options.file.isEmpty())
        return u"缺少文件名"_s;
    return QString();
}

// The import without a window: messages go to standard error, the question is answered
// by --yes, and the wait window's texts are the stages of the run.
class CommandImportHost : public UnderwriteImportHost
{
public:
    CommandImportHost(QTextStream &err, bool yes)
        : m_err(err)
        , m_yes(yes)
    {
    }

    int MessageBox(const QString &text, const QString &title, int flags) override
    {
        if (flags == MsgBoxFlag::Confirm) {
            if (m_yes)
                return MsgBoxAnswer::Ok;
            m_refused = text;
            return MsgBoxAnswer::Cancel;
        }
        m_err << title << "：" << text << '\n';
        m_err.flush();
        return MsgBoxAnswer::Ok;
    }
    void ShowWaitText(const QString &text) override
    {
        m_err << text << '\n';
        m_err.flush();
    }
    void ShowProgress(qsizetype, qsizetype) override {}

    // The question that was not answered yes, if any.
    const QString &refused() const { return m_refused; }

private:
    QTextStream &m_err;
    bool m_yes;
    QString m_refused;
};

// One of the lists the import resolves names against; false with the reason.
bool loadList(const QString &service, const QString &params, RecordsetPtr &list, QString &reason)
{
    QVariant result;
    QString errorText;
    if (BussinessMethod(service, params, result, errorText) < 0) {
        reason = u"%1失败：%2"_s.arg(service, errorText);
        return false;
    }
    XmlToRecordSet(result, list);
    return true;
}

// The screen's default date: the database's day moved by the host's AccountDateStep.
bool accountDate(DateTime &date, QString &reason)
{
    QVariant result;
    QString errorText;
    RecordsetPtr now;
    if (BussinessMethod(u"GetDatabaseDate"_s, QString(), result, errorText) < 0 || !XmlToRecordSet(result, now)
        || now->recordCount() < 1) {
        reason = u"无法取得数据库日期：%1"_s.arg(errorText);
        return false;
    }
    int step = 0;
    ReadIniValue(QCoreApplication::applicationDirPath() + u"/bwhost.ini"_s, u"SysInfo"_s, u"AccountDateStep"_s, step);
    date = now->value(0).value<DateTime>().addDays(step).truncated();
    return true;
}

int run(CommandContext &context, const ImportOptions &options, CommandImportHost &host)
{
    QTextStream &err = context.err;
    UnderwriteImportLookups lookups;
    QString reason;
    if (!loadList(u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s, lookups.stocks, reason)
        || !loadList(u"GetJyds_List"_s, u"<Param dsbh=\"\" lb=\"1\"/>"_s, lookups.counterparties, reason)
        || !loadList(u"UnderwriteTrade_AccountCode_List"_s,
                     u"<param FundID=\"%1\"/>"_s.arg(XmlEscapeAttr(options.book)), lookups.ownAccounts, reason)) {
        err << "bwctl import：" << reason << '\n';
        return 1;
    }
    UnderwriteImport import(host, lookups);

    if (!options.check) {
        DateTime date;
        if (!accountDate(date, reason)) {
            err << "bwctl import：" << reason << '\n';
            return 1;
        }
        if (!import.ConfirmImport(options.book, bwDateToStr(date), u"承分销业务"_s)) {
            err << "bwctl import：" << host.refused() << "（加 --yes 仍然导入）\n";
            return 1;
        }
    }

    const auto read = GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
    if (!read) {
        err << "bwctl import：在" << HostLibraryFolder() << "中找不到bwCommon.so的ReadExcelFile\n";
        return 1;
    }
    RecordsetPtr rows;
    QString errorText;
    if (read(u"select * from [$A1:IU65535]"_s, options.file, false, rows, errorText) != 1 || !rows) {
        err << "bwctl import：" << errorText << '\n';
        return 1;
    }

    if (options.check) {
        const UnderwriteImportRequest request = import.CheckRecords(*rows, options.book);
        for (const UnderwriteImportFailure &failure : request.failures)
            context.out << failure.text << '\n';
        context.out.flush();
        err << u"检查完成：%1行有错误"_s.arg(request.failures.size()) << '\n';
        return request.passed() ? 0 : 1;
    }

    host.ShowWaitText(UnderwriteImport::kReadingText);
    const UnderwriteImportRequest request = import.BuildRequest(
        *rows, options.book, UnderwriteImport::Checking::StopAtFirst, QFileInfo(options.file).fileName());
    if (!request.passed())
        return 1;
    if (request.items == 0) {
        import.Send(request);
        return 0;
    }
    if (!options.again) {
        if (const auto earlier = import.FindSameRows(options.book, request, u"承分销业务"_s)) {
            err << "bwctl import：" << UnderwriteImport::SameRowsQuestion(*earlier) << "（加 --again 仍然导入）\n";
            return 1;
        }
    }
    if (!import.Send(request))
        return 1;
    context.out << u"已导入%1条承分销数据"_s.arg(request.items) << '\n';
    return 0;
}

} // namespace

int importCommand(CommandContext &context)
{
    ImportOptions options;
    if (const QString reason = readOptions(context.line, options); !reason.isEmpty())
        return context.refuse(reason);
    const DatabaseOptions database = DatabaseOptions::from(context.line);

    QString error;
    if (!OpenGatewaySession(database.databaseUrl, database.user, &error)) {
        context.err << "error: " << error << '\n';
        return 1;
    }
    CommandImportHost host(context.err, options.yes);
    const int code = run(context, options, host);
    CloseGatewaySession();
    return code;
}

/*
 * Imports a workbook's underwrite entries into a book, or only checks them. importCommand
 * validates the options, opens the session and closes it again around run, which may therefore
 * return at any step. In run the lookups come first, then the question about the account date, the
 * reading of the workbook, the building of the request, the search for a batch with the same rows
 * and the sending. UnderwriteImport does the work and speaks through CommandImportHost, which
 * answers for the missing user. A check leaves after the reading and sends nothing.
 */
#include "ImportCommand.h"

#include "CellText.h"
#include "DatabaseOptions.h"
#include "ImportCheckReport.h"
#include "ImportWorkbook.h"

#include "DateTime.h"
#include "Variant.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlToRecordSet.h"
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
    QString report;
    bool yes = false;
    bool again = false;
};

// Returns an empty string when the options fit together, otherwise the reason. The book stays a
// text, as the import calls take it; the conversion only proves that it is a number.
QString readOptions(const CommandLine &line, ImportOptions &options)
{
    options.book = line.value(u"book");
    options.file = line.arguments().value(0);
    options.check = line.isSet(u"check");
    options.report = line.value(u"report");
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
    if (!options.report.isEmpty()) {
        if (!options.check)
            return u"--report只能与--check一起使用"_s;
        if (!options.report.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
            return u"检查结果文件“%1”应为.xlsx文件"_s.arg(options.report);
        // The report holds the cells' values only: the file checked keeps its own.
        if (QFileInfo(options.report).absoluteFilePath() == QFileInfo(options.file).absoluteFilePath())
            return u"检查结果不能写入被检查的文件本身"_s;
    }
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
        // Only the confirming question depends on --yes. Without it the text is kept rather than
        // printed, because run writes it with the hint about the option; any other message is
        // printed and answered with Ok.
        if (flags == MsgBoxFlag::Confirm) {
            if (m_yes)
                return MsgBoxAnswer::Ok;
            m_refused = text;
            return MsgBoxAnswer::Cancel;
        }
        m_err << title << "：" << text << '\n';
        // Flushed at once, so that the stages show up while the run is still working.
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

// The screen's default date: the database's day moved by the host's AccountDateStep.
bool accountDate(DateTime &date, QString &reason)
{
    QVariant result;
    QString errorText;
    RecordsetPtr now;
    // The record count is checked last because value(0) below needs a current row to read from.
    if (BussinessMethod(u"GetDatabaseDate"_s, QString(), result, errorText) < 0 || !XmlToRecordSet(result, now)
        || now->recordCount() < 1) {
        reason = u"无法取得数据库日期：%1"_s.arg(errorText);
        return false;
    }
    int step = 0;
    ReadIniValue(QCoreApplication::applicationDirPath() + u"/bwhost.ini"_s, u"SysInfo"_s, u"AccountDateStep"_s, step);
    // With a step of -1 a database date of 1 March 2024 gives 29 February 2024.
    date = now->value(0).value<DateTime>().addDays(step).truncated();
    return true;
}

int run(CommandContext &context, const ImportOptions &options, CommandImportHost &host)
{
    QTextStream &err = context.err;
    UnderwriteImportLookups lookups;
    QString reason;
    if (!LoadImportLookups(options.book, lookups, reason)) {
        err << "bwctl import：" << reason << '\n';
        return 1;
    }
    UnderwriteImport import(host, lookups);

    // A check sends nothing, so it needs neither the account date nor a confirmation.
    if (!options.check) {
        DateTime date;
        if (!accountDate(date, reason)) {
            err << "bwctl import：" << reason << '\n';
            return 1;
        }
        // Asked before the workbook is read: a refusal costs no reading.
        if (!import.ConfirmImport(options.book, bwDateToStr(date), u"承分销业务"_s)) {
            err << "bwctl import：" << host.refused() << "（加 --yes 仍然导入）\n";
            return 1;
        }
    }

    RecordsetPtr rows;
    if (!ReadImportWorkbook(options.file, rows, reason)) {
        err << "bwctl import：" << reason << '\n';
        return 1;
    }

    if (options.check) {
        const UnderwriteImportRequest request = import.CheckRecords(*rows, options.book);
        for (const UnderwriteImportFailure &failure : request.failures)
            context.out << OneLineText(failure.text) << '\n';
        // Results go to standard output and the summary to standard error; flushing between them
        // keeps their order when both reach the same terminal.
        context.out.flush();
        err << u"检查完成：%1行有错误"_s.arg(request.failures.size()) << '\n';
        if (!options.report.isEmpty()) {
            if (!WriteImportCheckReport(options.report, *rows, request.failures, reason)) {
                err << "bwctl import：" << reason << '\n';
                return 1;
            }
            err << u"检查结果已写入“%1”"_s.arg(options.report) << '\n';
        }
        return request.passed() ? 0 : 1;
    }

    host.ShowWaitText(UnderwriteImport::kReadingText);
    // Unlike the check above, which lists the failures of all rows, this stops at the first bad
    // one, since a single failure already prevents the import.
    const UnderwriteImportRequest request = import.BuildRequest(
        *rows, options.book, UnderwriteImport::Checking::StopAtFirst, QFileInfo(options.file).fileName());
    if (!request.passed())
        return 1;
    // A request without items still goes through Send, but there are no rows to compare with
    // earlier batches, so the search below is passed over and the exit code is 0.
    if (request.items == 0) {
        import.Send(request);
        return 0;
    }
    // With --again the search itself is skipped, not just its question.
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
    if (!DatabaseOptions::from(context.line).openGateway(context.err))
        return 1;
    // Declared outside run, so that the host outlives the UnderwriteImport that refers to it.
    CommandImportHost host(context.err, options.yes);
    const int code = run(context, options, host);
    CloseGatewaySession();
    return code;
}

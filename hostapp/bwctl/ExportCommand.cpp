/*
 * Exports the rows of the plug-in's list screen by driving that screen from code. The options are
 * checked first, then the gateway session is opened, the screen is created from a library beside
 * the program, and its filter widgets are found by object name and set. Choosing the book loads
 * the list; a function looked up in the report library then gets the action, the grid and the file
 * name. Once the message box handler is replaced, the remaining exits go through finish.
 */
#include "ExportCommand.h"

#include "DatabaseOptions.h"

#include "ModuleLibrary.h"
#include "DateTime.h"
#include "GatewaySession.h"
#include "GetLibProcAddress.h"
#include "Session.h"
#include "TbwComboBook.h"
#include "ReportToExcel.h"
#include "ReportToPdf.h"
#include "TbwComboBoxValue.h"
#include "TbwvDateTimePicker.h"
#include "bwMsgBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ExportOptions
{
    QString book;
    QDate from;
    QDate to;
    QString security;
    QString file;
};

// Returns an empty string when the options are usable, otherwise the reason to refuse with.
// Nothing here needs the database, so a mistyped option is reported before a session is opened.
QString parse(const CommandLine &line, ExportOptions &options)
{
    options.book = line.value(u"book").trimmed();
    options.security = line.value(u"security").trimmed();
    options.file = line.arguments().value(0);
    // Each pair ties an option name to the field it fills. An option not given leaves its date
    // null, which the check for missing dates below catches; 2024-02-30 fails here and is quoted
    // as typed.
    for (const auto &[name, day] : {std::pair{u"from"_s, &options.from}, std::pair{u"to"_s, &options.to}}) {
        if (!line.isSet(name))
            continue;
        const QString value = line.value(name);
        *day = QDate::fromString(value.trimmed(), u"yyyy-MM-dd"_s);
        if (!day->isValid())
            return u"选项 --%1 的日期“%2”无效，应为 YYYY-MM-DD"_s.arg(name, value);
    }
    if (options.book.isEmpty())
        return u"缺少 --book"_s;
    if (!options.from.isValid() || !options.to.isValid())
        return u"缺少 --from 或 --to"_s;
    if (options.from > options.to)
        return u"开始日期 %1 晚于结束日期 %2"_s.arg(options.from.toString(u"yyyy-MM-dd"_s),
                                                    options.to.toString(u"yyyy-MM-dd"_s));
    if (options.file.isEmpty())
        return u"缺少文件名"_s;
    const QString suffix = QFileInfo(options.file).suffix().toLower();
    if (suffix != u"xls" && suffix != u"xlsx" && suffix != u"pdf")
        return u"文件“%1”的扩展名应为 .xls、.xlsx 或 .pdf"_s.arg(options.file);
    return QString();
}

// The entry of the security with that code; -1 (and the reason) when none or several match.
int securityIndex(const TbwComboBoxValue &box, const QString &code, QString &reason)
{
    // The code is the first word of an entry: "123456  Name" gives 123456. Matches are collected
    // instead of stopping at the first, so that a code shared by several entries is refused with
    // their names rather than settled by position.
    QList<int> found;
    const QStringList items = box.Items();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].section(u' ', 0, 0, QString::SectionSkipEmpty) == code)
            found.append(i);
    }
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        reason = u"证券代码“%1”不在证券列表中"_s.arg(code);
    } else {
        QStringList names;
        for (int i : found)
            names.append(items[i].simplified());
        reason = u"证券代码“%1”对应多只证券：%2"_s.arg(code, names.join(u"；"_s));
    }
    return -1;
}

} // namespace

int exportCommand(CommandContext &context)
{
    ExportOptions options;
    QString reason = parse(context.line, options);
    if (!reason.isEmpty())
        return context.refuse(reason);
    const DatabaseOptions database = DatabaseOptions::from(context.line);

    QString error;
    if (!OpenGatewaySession(database.databaseUrl, database.user, &error)) {
        context.err << "bwctl export：" << error << '\n';
        return 1;
    }
    // Nobody answers a message box here: each one is written out and counts as a failure.
    int shown = 0;
    // The handler holds references to context and to the local count, so it must not stay
    // installed after this function returns; finish restores the previous one.
    const MsgBoxHandler previous = setMsgBoxHandler([&](const QString &text, const QString &caption, int) {
        context.err << "bwctl export：[" << caption << "] " << text << '\n';
        ++shown;
        return MsgBoxAnswer::Ok;
    });
    const auto finish = [&](int code) {
        setMsgBoxHandler(previous);
        CloseGatewaySession();
        return code;
    };

    // The screen's code lives in the library: declared after module, screen is destroyed before
    // it.
    ModuleLibrary module;
    std::unique_ptr<QWidget> screen;
    if (module.load(QCoreApplication::applicationDirPath() + u"/ziVoduzuzazaDarad.so"_s))
        screen.reset(module.createScreen());
    if (!screen) {
        context.err << "bwctl export：" << module.errorText() << '\n';
        return finish(1);
    }
    auto *book = screen->findChild<TbwComboBook *>(u"cbZT"_s);
    auto *from = screen->findChild<TbwvDateTimePicker *>(u"dtpBegin"_s);
    auto *to = screen->findChild<TbwvDateTimePicker *>(u"dtpEnd"_s);
    auto *security = screen->findChild<TbwComboBoxValue *>(u"cbZqdm"_s);
    // The suffix picks the action: out.PDF takes actReportPrint, out.xlsx takes actExportExcel.
    QObject *action = screen->findChild<QObject *>(
        options.file.endsWith(u".pdf"_s, Qt::CaseInsensitive) ? u"actReportPrint"_s : u"actExportExcel"_s);
    if (!book || !from || !to || !security || !action) {
        context.err << "bwctl export：模块的列表窗口中缺少筛选控件或导出动作\n";
        return finish(1);
    }

    // The filters, then the book last: choosing it reloads the list as on the screen.
    from->setDate(DateTime::fromDate(options.from));
    to->setDate(DateTime::fromDate(options.to));
    if (options.security.isEmpty()) {
        security->setItemIndex(-1);
    } else {
        const int index = securityIndex(*security, options.security, reason);
        if (index < 0) {
            context.err << "bwctl export：" << reason << '\n';
            return finish(1);
        }
        security->setItemIndex(index);
    }
    // Counted from here, so that a message shown while the screen was created is not taken for a
    // list that failed to load.
    const int shownBefore = shown;
    if (!book->SelectBook(options.book)) {
        context.err << "bwctl export：用户“" << CurrentGatewaySession()->userName() << "”不能查看账套“" << options.book
                    << "”\n";
        return finish(1);
    }
    if (shown > shownBefore) {
        context.err << "bwctl export：列表没有载入\n";
        return finish(1);
    }

    auto *view = action->property("ReportView").value<QWidget *>();
    const bool pdf = options.file.endsWith(u".pdf"_s, Qt::CaseInsensitive);
    bool written = false;
    if (pdf) {
        const auto write = GetLibProcAddressAs<ReportToPdfFunction>(u"bwReport.dll"_s, u"ReportToPdf"_s);
        written = write && write(action, view, options.file, error);
    } else {
        const auto write = GetLibProcAddressAs<ReportToExcelFunction>(u"bwReport.dll"_s, u"ReportToExcel"_s);
        written = write && write(action, view, options.file, error);
    }
    // When the function is not found the call is skipped and error stays empty, which selects the
    // text about the library.
    if (!written) {
        context.err << "bwctl export："
                    << (error.isEmpty() ? u"在%1中找不到bwReport.so"_s.arg(HostLibraryFolder()) : error) << '\n';
        return finish(1);
    }
    // Only the message needs this count: a view that is not an item view gives 0 rows, with the
    // file already written.
    const auto *table = qobject_cast<QAbstractItemView *>(view);
    const int rows = table && table->model() ? table->model()->rowCount() : 0;
    context.out << u"已导出%1行：%2"_s.arg(rows).arg(QFileInfo(options.file).absoluteFilePath()) << '\n';
    return finish(0);
}

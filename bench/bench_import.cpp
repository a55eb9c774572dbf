// The whole Excel import of a full sheet (65,534 rows): read the workbook, check every
// row, resolve the lookups, build the request and send it to the import service, which
// commits it; against the floor of the same work: reading the same workbook and the
// import service storing the same rows. Prints `ratio import_65534 VALUE` and
// `peak_mib import_65534 VALUE`, the peak resident memory of a process that imports
// the sheet once; and `ratio import_history_65534 VALUE`, the same import against
// itself on a database that keeps no history of the entries: what the history costs
// (target: at most 1.2).
#include "Recordset.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "GetLibProcAddress.h"
#include "XmlToRecordSet.h"
#include "ReadExcelFile.h"
#include "ServiceError.h"
#include "Session.h"
#include "UnderwriteImport.h"

#include "BenchBook.h"
#include "PeakMemory.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDataRows = 65534;
constexpr int kSecurities = 200;
const QString kQuery = u"select * from [$A1:IU65535]"_s;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString workbookFile()
{
    return folder().filePath(u"import.xlsx"_s);
}
QString oursFile()
{
    return folder().filePath(u"ours.sqlite"_s);
}
QString floorFile()
{
    return folder().filePath(u"floor.sqlite"_s);
}
QString plainFile()
{
    return folder().filePath(u"plain.sqlite"_s);
}

// A sheet as an accountant gets it: every row one entry of the bench book, labels of
// every table, half the rows with a counterparty and an own account, a memo each.
bool writeWorkbook(const QString &path)
{
    static const char *titles[] = {"发生日期",     "到账日期",    "证券代码", "证券名称", "市场",
                                   "承销",         "类型",        "途径",     "交收方式", "金额（元）",
                                   "手续费（元）", "数量(张/股)", "交易对手", "本方账号", "备注"};
    static const char *roles[] = {"主承销商", "分销商", "副主承销商"};
    static const char *types[] = {"承销缴款",     "分销卖出",           "承销手续费到账",     "分销手续费支付",
                                  "确认承销收益", "承销手续费收款挂账", "分销手续费付款挂账", "承销转入"};
    static const char *channels[] = {"上交所", "深交所", "网下"};
    static const char *settlements[] = {"见券付款", "见款付券", "券款对付", "纯券过户"};

    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "承分销");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *amount = workbook_add_format(wb);
    format_set_num_format(amount, "#,##0.00");
    for (int c = 0; c < 15; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    char text[128];
    for (int i = 0; i < kDataRows; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        lxw_datetime day = {2023, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        worksheet_write_datetime(ws, r, 0, &day, date);
        const int security = 1 + i % kSecurities;
        std::snprintf(text, sizeof text, "%d", 600000 + security);
        worksheet_write_string(ws, r, 2, text, nullptr);
        std::snprintf(text, sizeof text, "证券名称%d号", security);
        worksheet_write_string(ws, r, 3, text, nullptr);
        worksheet_write_string(ws, r, 4, "上海", nullptr);
        worksheet_write_string(ws, r, 5, roles[i % 3], nullptr);
        worksheet_write_string(ws, r, 6, types[i % 8], nullptr);
        worksheet_write_string(ws, r, 7, channels[i % 3], nullptr);
        worksheet_write_string(ws, r, 8, settlements[i % 4], nullptr);
        worksheet_write_number(ws, r, 9, 1000.25 + i * 3.5, amount);
        worksheet_write_number(ws, r, 10, (i % 100) * 0.01, amount);
        worksheet_write_number(ws, r, 11, double(i % 1000 * 10), nullptr);
        if (i % 2 == 0) {
            worksheet_write_string(ws, r, 12, "星河证券股份有限公司", nullptr);
            worksheet_write_string(ws, r, 13, "B881001001", nullptr);
        }
        std::snprintf(text, sizeof text, "第%d笔承分销业务的备注 \"%d\" & memo", i, i * 7);
        worksheet_write_string(ws, r, 14, text, nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

ReadExcelFileFunction reader()
{
    return GetLibProcAddressAs<ReadExcelFileFunction>(u"bwCommon.dll"_s, u"ReadExcelFile"_s);
}

RecordsetPtr readWorkbook(const QString &file, QString &error)
{
    const ReadExcelFileFunction read = reader();
    RecordsetPtr rows;
    if (!read) {
        error = u"bwCommon.so or ReadExcelFile not found"_s;
        return nullptr;
    }
    if (read(kQuery, file, false, rows, error) != 1)
        return nullptr;
    return rows;
}

// The screen's host without a screen: nothing to show, the gateway for the services.
class QuietHost : public UnderwriteImportHost
{
public:
    int MessageBox(const QString &text, const QString &, int) override
    {
        shown = text;
        return 1;
    }
    void ShowWaitText(const QString &) override {}
    void ShowProgress(qsizetype, qsizetype) override {}

    QString shown;
};

// The lists the list window holds, loaded once as it does at creation.
UnderwriteImportLookups loadLookups()
{
    UnderwriteImportLookups lookups;
    QVariant result;
    QString error;
    BussinessMethod(u"Stock_List"_s, u"<param ZQLB=\"\" SCLB=\"\"/>"_s, result, error);
    lookups.stocks = result.value<RecordsetPtr>();
    BussinessMethod(u"GetJyds_List"_s, u"<Param dsbh=\"\" lb=\"1\"/>"_s, result, error);
    XmlToRecordSet(result, lookups.counterparties);
    BussinessMethod(u"UnderwriteTrade_AccountCode_List"_s, u"<param FundID=\"1001\"/>"_s, result, error);
    XmlToRecordSet(result, lookups.ownAccounts);
    return lookups;
}

void clearEntries(const QString &file)
{
    EmptyEntries(file);
}

// The request of the sheet's rows, made once for the floor.
const QString &floorRequest()
{
    static const QString request = [] {
        QString text;
        QString error;
        if (!OpenGatewaySession(u"sqlite:"_s + floorFile(), u"bench"_s, &error))
            return text;
        RecordsetPtr rows = readWorkbook(workbookFile(), error);
        if (rows) {
            QuietHost host;
            UnderwriteImport import(host, loadLookups());
            const UnderwriteImportRequest built =
                import.BuildRequest(*rows, u"1001"_s, UnderwriteImport::Checking::StopAtFirst);
            if (built.passed() && built.items == kDataRows)
                text = built.text;
        }
        CloseGatewaySession();
        return text;
    }();
    return request;
}

// The screen's import of the sheet into `file`.
void importSheet(benchmark::State &state, const QString &file)
{
    QString error;
    if (!OpenGatewaySession(u"sqlite:"_s + file, u"bench"_s, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const UnderwriteImportLookups lookups = loadLookups();
    for (auto _ : state) {
        RecordsetPtr rows = readWorkbook(workbookFile(), error);
        QuietHost host;
        UnderwriteImport import(host, lookups);
        const bool imported = rows && import.ImportRecords(*rows, u"1001"_s, u"import.xlsx"_s, u"承分销业务"_s);
        state.PauseTiming();
        if (!imported) {
            state.SkipWithError(QString(error + host.shown).toStdString().c_str());
            break;
        }
        clearEntries(file);
        state.ResumeTiming();
    }
    CloseGatewaySession();
}

void import_65534_ours(benchmark::State &state)
{
    importSheet(state, oursFile());
}

void import_65534_without_history(benchmark::State &state)
{
    importSheet(state, plainFile());
}

void import_65534_floor(benchmark::State &state)
{
    const QString &request = floorRequest();
    QString error;
    if (request.isEmpty() || !OpenGatewaySession(u"sqlite:"_s + floorFile(), u"bench"_s, &error)) {
        state.SkipWithError("no request for the floor");
        return;
    }
    for (auto _ : state) {
        RecordsetPtr rows = readWorkbook(workbookFile(), error);
        benchmark::DoNotOptimize(rows);
        QVariant result;
        const int n = BussinessMethod(u"UnderwriteTrade_Import"_s, request, result, error);
        state.PauseTiming();
        if (!rows || n != kDataRows) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        rows.reset();
        clearEntries(floorFile());
        state.ResumeTiming();
    }
    CloseGatewaySession();
}

// Child process: import the sheet once into `database` and answer the peak resident
// set in KiB.
int peakChild(const char *workbook, const char *database)
{
    QString error;
    if (!OpenGatewaySession(u"sqlite:"_s + QString::fromLocal8Bit(database), u"bench"_s, &error))
        return 1;
    const UnderwriteImportLookups lookups = loadLookups();
    RecordsetPtr rows = readWorkbook(QString::fromLocal8Bit(workbook), error);
    QuietHost host;
    UnderwriteImport import(host, lookups);
    if (!rows || !import.ImportRecords(*rows, u"1001"_s, u"import.xlsx"_s, u"承分销业务"_s))
        return 1;
    CloseGatewaySession();
    return PrintPeakResident();
}

double peakMib()
{
    const QString database = folder().filePath(u"peak.sqlite"_s);
    {
        Session s(DatabaseUrl::sqlite(database), u"bench"_s, Session::Open::Create);
        InsertBenchBook(s, kSecurities);
    }
    return ChildPeakMib({workbookFile(), database});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (IsPeakChild(argc, argv, 4))
        return peakChild(argv[2], argv[3]);
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    if (!writeWorkbook(workbookFile())) {
        std::fprintf(stderr, "writing the workbook failed\n");
        return 1;
    }
    try {
        for (const QString &file : {oursFile(), floorFile(), plainFile()}) {
            Session s(DatabaseUrl::sqlite(file), u"bench"_s, Session::Open::Create);
            InsertBenchBook(s, kSecurities);
            if (file == plainFile())
                DropHistoryTriggers(s);
        }
    } catch (const ServiceError &e) {
        std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
        return 1;
    }
    if (floorRequest().isEmpty()) {
        std::fprintf(stderr, "the sheet did not make its request\n");
        return 1;
    }

    benchmark::RegisterBenchmark("import_65534_ours", import_65534_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("import_65534_floor", import_65534_floor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("import_65534_without_history", import_65534_without_history)
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("import_65534", "import_65534_ours", "import_65534_floor");
    // What each entry's history costs the import (target: at most 1.2).
    reporter.printRatio("import_history_65534", "import_65534_ours", "import_65534_without_history");
    std::printf("peak_mib import_65534 %.1f\n", peakMib());
    return reporter.failed() ? 1 : 0;
}

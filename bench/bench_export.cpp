// Exporting the list: bwReport.so's ReportToExcel on a grid of 100,000 entries against
// libxlsxwriter writing the same cells directly (export_xlsx_100k), and the .xls of
// 65,534 entries against the .xlsx of the same rows (export_xls_65k). Printing it: the
// PDF of the 100,000 entries against their .xlsx (print_pdf_100k, target <= 1.5), and
// the time from 打印 to the preview's first page painted (`seconds
// preview_first_page_100k VALUE`, target <= 1). Prints `ratio NAME VALUE`, `peak_mib
// export_xlsx_100k VALUE`, the peak resident memory of a process that builds the grid
// and exports it once, and for the PDF of 1,000,000 entries made in a process of its
// own its time and peak (`seconds print_pdf_1m`, `peak_mib print_pdf_1m`).
#include "EntryCodes.h"
#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "ReportPrint.h"
#include "ReportToExcel.h"
#include "ReportToPdf.h"
#include "bwExecModal.h"

#include "PeakMemory.h"
#include "RatioReporter.h"
#include "SyntheticListEntries.h"

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100000;
constexpr int kXlsRows = 65534;
constexpr int kMillion = 1000000;

struct Coded
{
    int field;
    QStringList keys;
    QStringList labels;
};

// A coded column as the list shows it; the markets by their names, which the
// dictionary shares with the workbook's labels.
Coded codedColumn(int field, std::span<const EntryCodes::Code> table, QStringView EntryCodes::Code::*label)
{
    Coded coded{field, {}, {}};
    for (const EntryCodes::Code &code : table) {
        if (!(code.*label).isEmpty()) {
            coded.keys.append(code.text.toString());
            coded.labels.append((code.*label).toString());
        }
    }
    return coded;
}

const QList<Coded> &codedColumns()
{
    static const QList<Coded> coded = {
        codedColumn(4, EntryCodes::kMarkets, &EntryCodes::Code::importLabel),
        codedColumn(5, EntryCodes::kRoles, &EntryCodes::Code::listLabel),
        codedColumn(6, EntryCodes::kBusinessTypeCodes, &EntryCodes::Code::listLabel),
        codedColumn(7, EntryCodes::kChannels, &EntryCodes::Code::listLabel),
        codedColumn(8, EntryCodes::kSettlements, &EntryCodes::Code::listLabel),
    };
    return coded;
}

const QStringList kFilters{u"账套：1001 成长基金"_s, u"日期：2024-01-01 至 2026-12-31"_s, u"证券代码：全部"_s};

// The list screen's grid: 14 columns over the entries, coded columns as labels.
struct ListGrid
{
    explicit ListGrid(int rows)
    {
        window.setProperty("ReportFilters", kFilters);
        data.setRecordset(SyntheticListEntries(rows));
        source.setDataSet(&data);
        grid = new TDBGridEh(&window);
        grid->setDataSource(&source);
        const RecordsetPtr rs = data.recordset();
        for (int i = 1; i < rs->fieldCount(); ++i) {
            TColumnEh *column = grid->Columns().Add();
            column->setFieldName(rs->field(i).name);
            column->Title()->setCaption(u"列"_s + QString::number(i));
            column->setWidth(100);
        }
        for (const Coded &c : codedColumns()) {
            grid->Columns()[c.field - 1]->setKeyList(c.keys);
            grid->Columns()[c.field - 1]->setPickList(c.labels);
        }
        data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
        data.fieldByName(u"en_fy")->setDisplayFormat(u"#####,0.00"_s);
        action.setProperty("ReportTitle", u"承分销业务"_s);
        action.setProperty("ShowTitle", true);
    }
    ~ListGrid() { delete grid; }

    QWidget window;
    DataSet data;
    TDataSource source;
    TDBGridEh *grid = nullptr; // Owned.
    QObject action;
};

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A function of bwReport.so beside the program.
template <typename Function>
Function reportFunction(const char *name)
{
    static void *library = [] {
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/bwReport.so"_s);
        return dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    }();
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

ReportToExcelFunction reportToExcel()
{
    return reportFunction<ReportToExcelFunction>("ReportToExcel");
}

std::unique_ptr<ListGrid> &gridOf(int rows)
{
    static std::unique_ptr<ListGrid> large;
    static std::unique_ptr<ListGrid> sheet;
    std::unique_ptr<ListGrid> &held = rows == kRows ? large : sheet;
    if (!held) {
        held = std::make_unique<ListGrid>(rows);
        held->action.setProperty("ShowTitle", rows == kRows); // 65,534 rows fill an .xls sheet without it
    }
    return held;
}

void print_pdf_100k_ours(benchmark::State &state)
{
    const ReportToPdfFunction write = reportFunction<ReportToPdfFunction>("ReportToPdf");
    if (!write) {
        state.SkipWithError("bwReport.so or ReportToPdf not found");
        return;
    }
    ListGrid &list = *gridOf(kRows);
    const QString file = workDir().filePath(u"ours.pdf"_s);
    for (auto _ : state) {
        QString error;
        if (!write(&list.action, list.grid, file, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}

// 打印 until the preview's first page is painted: the grid read, the pages laid out,
// the dialog shown.
double previewFirstPageSeconds()
{
    const ReportPrintFunction print = reportFunction<ReportPrintFunction>("ReportPrint");
    if (!print)
        return -1;
    ListGrid &list = *gridOf(kRows);
    QElapsedTimer timer;
    double seconds = -1;
    ScopedModalRun run([&](QDialog &dialog) {
        dialog.resize(1200, 900);
        dialog.show();
        QApplication::processEvents();
        if (auto *view = dialog.findChild<QAbstractScrollArea *>()) {
            view->viewport()->repaint();
            if (view->property("pagesPainted").toInt() > 0)
                seconds = timer.nsecsElapsed() / 1e9;
        }
        return int(QDialog::Rejected);
    });
    QString error;
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        timer.start();
        seconds = -1;
        if (!print(&list.action, list.grid, error) || seconds < 0)
            return -1;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

void exportOurs(benchmark::State &state, int rows, const QString &name)
{
    const ReportToExcelFunction write = reportToExcel();
    if (!write) {
        state.SkipWithError("bwReport.so or ReportToExcel not found");
        return;
    }
    ListGrid &list = *gridOf(rows);
    const QString file = workDir().filePath(name);
    for (auto _ : state) {
        QString error;
        if (!write(&list.action, list.grid, file, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}

void export_xlsx_100k_ours(benchmark::State &state)
{
    exportOurs(state, kRows, u"ours.xlsx"_s);
}

void export_xls_65k_ours(benchmark::State &state)
{
    exportOurs(state, kXlsRows, u"sheet.xls"_s);
}

void export_xls_65k_xlsx(benchmark::State &state)
{
    exportOurs(state, kXlsRows, u"sheet.xlsx"_s);
}

// The same cells straight from the record set into libxlsxwriter: title, filters,
// titles, then dates, texts, labels by code and numbers with their formats.
void export_xlsx_100k_floor(benchmark::State &state)
{
    const RecordsetPtr rs = gridOf(kRows)->data.recordset();
    QHash<int, QHash<QString, QByteArray>> labels;
    for (const Coded &c : codedColumns()) {
        for (qsizetype i = 0; i < c.keys.size(); ++i)
            labels[c.field].insert(c.keys[i], c.labels[i].toUtf8());
    }
    const QByteArray path = QFile::encodeName(workDir().filePath(u"floor.xlsx"_s));
    const QByteArray title = u"承分销业务"_s.toUtf8();
    const QByteArray filters = kFilters.join(u"    "_s).toUtf8();
    for (auto _ : state) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, title.constData());
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        format_set_font_size(bold, 14);
        lxw_format *header = workbook_add_format(book);
        format_set_bold(header);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_border(header, LXW_BORDER_THIN);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_format *amount = workbook_add_format(book);
        format_set_num_format(amount, "#,##0.00");
        for (int c = 0; c < 14; ++c)
            worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), 100, nullptr);
        worksheet_set_row(sheet, 0, 20, nullptr);
        worksheet_write_string(sheet, 0, 0, title.constData(), bold);
        worksheet_write_string(sheet, 1, 0, filters.constData(), nullptr);
        for (int c = 0; c < 14; ++c)
            worksheet_write_string(sheet, 2, lxw_col_t(c), (u"列"_s + QString::number(c + 1)).toUtf8().constData(),
                                   header);
        for (qsizetype r = 0; r < rs->recordCount(); ++r) {
            const Bookmark row = rs->rowAt(r);
            const lxw_row_t out = lxw_row_t(r + 3);
            for (int f = 1; f < rs->fieldCount(); ++f) {
                const lxw_col_t col = lxw_col_t(f - 1);
                if (rs->isNullAt(row, f))
                    continue;
                if (f == 1) {
                    worksheet_write_number(sheet, out, col, rs->numberAt(row, f), date);
                } else if (labels.contains(f)) {
                    worksheet_write_string(sheet, out, col, labels[f].value(rs->textAt(row, f).toString()).constData(),
                                           nullptr);
                } else if (rs->field(f).type == FieldType::Text) {
                    worksheet_write_string(sheet, out, col, rs->textAt(row, f).toUtf8().constData(), nullptr);
                } else {
                    worksheet_write_number(sheet, out, col, rs->numberAt(row, f), f <= 10 ? amount : nullptr);
                }
            }
        }
        workbook_close(book);
    }
}

// Child process: build the grid, export it once and answer the peak resident set in KiB.
int peakChild()
{
    const ReportToExcelFunction write = reportToExcel();
    ListGrid list(kRows);
    QString error;
    if (!write || !write(&list.action, list.grid, workDir().filePath(u"peak.xlsx"_s), error))
        return 1;
    return PrintPeakResident();
}

// Child process: build the grid of a million entries, print it to a PDF once; answer
// the peak of the grid alone and the seconds of the PDF on stderr, the peak resident
// set in KiB on stdout.
int millionChild()
{
    const ReportToPdfFunction write = reportFunction<ReportToPdfFunction>("ReportToPdf");
    ListGrid list(kMillion);
    std::fflush(stdout);
    {
        QFile status(u"/proc/self/status"_s);
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    std::fprintf(stderr, "%s\n", line.mid(6).trimmed().split(' ').first().constData());
            }
        }
    }
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!write || !write(&list.action, list.grid, workDir().filePath(u"million.pdf"_s), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "%.1f\n", timer.nsecsElapsed() / 1e9);
    return PrintPeakResident();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (IsPeakChild(argc, argv, 2))
        return peakChild();
    if (IsPeakChild(argc, argv, 3))
        return millionChild();
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    benchmark::RegisterBenchmark("export_xlsx_100k_ours", export_xlsx_100k_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xlsx_100k_floor", export_xlsx_100k_floor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xls_65k_ours", export_xls_65k_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xls_65k_xlsx", export_xls_65k_xlsx)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("print_pdf_100k_ours", print_pdf_100k_ours)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("export_xlsx_100k", "export_xlsx_100k_ours", "export_xlsx_100k_floor");
    reporter.printRatio("export_xls_65k", "export_xls_65k_ours", "export_xls_65k_xlsx");
    reporter.printRatio("print_pdf_100k", "print_pdf_100k_ours", "export_xlsx_100k_ours");
    std::printf("seconds preview_first_page_100k %.2f\n", previewFirstPageSeconds());
    std::printf("peak_mib export_xlsx_100k %.1f\n", ChildPeakMib());
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--peak-child"_s, u"million"_s});
        child.waitForFinished(-1);
        const double kib = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble();
        const QStringList told = QString::fromLatin1(child.readAllStandardError()).trimmed().split(u'\n');
        const bool ok = child.exitCode() == 0 && told.size() >= 2;
        std::printf("seconds print_pdf_1m %s\n", ok ? qPrintable(told.last()) : "-1");
        std::printf("peak_mib print_pdf_1m_grid %.1f\n", ok ? told[told.size() - 2].toDouble() / 1024 : -1.0);
        std::printf("peak_mib print_pdf_1m %.1f\n", ok ? kib / 1024 : -1.0);
    }
    // The widgets go before the application object.
    gridOf(kRows).reset();
    gridOf(kXlsRows).reset();
    return reporter.failed() ? 1 : 0;
}

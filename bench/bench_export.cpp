// Exporting the list: bwReport.so's ReportToExcel on a grid of 100,000 entries against
// libxlsxwriter writing the same cells directly (export_xlsx_100k), and the .xls of
// 65,535 entries against the .xlsx of the same rows (export_xls_65k). Prints
// `ratio NAME VALUE` and `peak_mib export_xlsx_100k VALUE`, the peak resident memory of
// a process that builds the grid and exports it once.
#include "EntryCodes.h"
#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "ReportToExcel.h"

#include "PeakMemory.h"
#include "RatioReporter.h"
#include "SyntheticListEntries.h"

#include <benchmark/benchmark.h>

#include <xlsxwriter.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100000;
constexpr int kXlsRows = 65535;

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

ReportToExcelFunction reportToExcel()
{
    static ReportToExcelFunction function = [] {
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/bwReport.so"_s);
        void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ReportToExcelFunction>(dlsym(library, "ReportToExcel")) : nullptr;
    }();
    return function;
}

std::unique_ptr<ListGrid> &gridOf(int rows)
{
    static std::unique_ptr<ListGrid> large;
    static std::unique_ptr<ListGrid> sheet;
    std::unique_ptr<ListGrid> &held = rows == kRows ? large : sheet;
    if (!held) {
        held = std::make_unique<ListGrid>(rows);
        held->action.setProperty("ShowTitle", rows == kRows); // 65,535 rows fill an .xls sheet without it
    }
    return held;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (IsPeakChild(argc, argv, 2))
        return peakChild();
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    benchmark::RegisterBenchmark("export_xlsx_100k_ours", export_xlsx_100k_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xlsx_100k_floor", export_xlsx_100k_floor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xls_65k_ours", export_xls_65k_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("export_xls_65k_xlsx", export_xls_65k_xlsx)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("export_xlsx_100k", "export_xlsx_100k_ours", "export_xlsx_100k_floor");
    reporter.printRatio("export_xls_65k", "export_xls_65k_ours", "export_xls_65k_xlsx");
    std::printf("peak_mib export_xlsx_100k %.1f\n", ChildPeakMib());
    // The widgets go before the application object.
    gridOf(kRows).reset();
    gridOf(kXlsRows).reset();
    return reporter.failed() ? 1 : 0;
}

// Reading the import workbook: ReadExcelFile (found in bwCommon.so by name) against
// the floor of the same work with the raw libraries. Prints `ratio NAME VALUE` (our
// median time over the floor's) and `peak_mib NAME VALUE`, the peak resident memory
// of a process that does nothing but read the workbook once.
#include "EntryCodes.h"
#include "ReadExcelFile.h"

#include "Biff8Workbook.h"

#include "PeakMemory.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDate>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Together with the title row this makes 65535 rows, which is exactly the last row named by the
// range in kQuery.
constexpr int kDataRows = 65534;
const QString kQuery = u"select * from [$A1:IU65535]"_s;

// The directory is made on the first call and removed when the static is destroyed at exit, so the
// workbooks stay readable through all of main. A peak child gets its path from the command line
// and does not come through here.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    // BW_BENCH_KEEP=1 keeps the generated workbooks for a closer look.
    dir.setAutoRemove(qEnvironmentVariable("BW_BENCH_KEEP") != u"1");
    return dir;
}

QString xlsxPath()
{
    return workDir().filePath(u"import.xlsx"_s);
}

QString xlsPath()
{
    return workDir().filePath(u"import.xls"_s);
}

// The fifteen columns of the import: dates, codes, Chinese labels, amounts, memos,
// handed to a sink that writes them into one kind of workbook.
template <typename Sink>
void generateCells(Sink &sink)
{
    // Row 0 holds these titles and column c of each data row belongs to titles[c], so the order
    // here and the column numbers below must change together.
    static const char *titles[] = {"发生日期",     "到账日期",    "证券代码", "证券名称", "市场",
                                   "承销",         "类型",        "途径",     "交收方式", "金额（元）",
                                   "手续费（元）", "数量(张/股)", "交易对手", "本方账号", "备注"};
    // The workbook's labels of the entry codes, as UTF-8.
    const auto labels = [](std::span<const EntryCodes::Code> table) {
        std::vector<QByteArray> list;
        for (const EntryCodes::Code &code : table) {
            // Codes without an import label are left out, so the rows below carry a real label in
            // each of these columns. The lists must not end up empty, because their sizes serve as
            // divisors in the loop.
            if (!code.importLabel.isEmpty())
                list.push_back(code.importLabel.toUtf8());
        }
        return list;
    };
    static const std::vector<QByteArray> markets = labels(EntryCodes::kMarkets);
    static const std::vector<QByteArray> roles = labels(EntryCodes::kRoles);
    static const std::vector<QByteArray> types = labels(EntryCodes::kBusinessTypeCodes);
    static const std::vector<QByteArray> channels = labels(EntryCodes::kChannels);
    static const std::vector<QByteArray> settlements = labels(EntryCodes::kSettlements);

    for (int c = 0; c < 15; ++c)
        sink.text(0, c, titles[c]);
    // One buffer is reused for every formatted cell, so a sink has to be done with the pointer by
    // the time its text() returns.
    char text[128];
    for (int i = 0; i < kDataRows; ++i) {
        const int r = i + 1;
        // Days stop at 28, which makes every combination a valid date, February included. For i =
        // 27 this gives 2016-04-28.
        sink.date(r, 0, QDate(2014 + i % 5, 1 + i % 12, 1 + i % 28));
        // Two rows out of three get no cell here, so readers also meet gaps. The day wraps within
        // the same month: i = 27 gives (27 + 2) % 28 = 1 and so 2016-04-02.
        if (i % 3 == 0)
            sink.date(r, 1, QDate(2014 + i % 5, 1 + i % 12, 1 + (i + 2) % 28));
        // The codes run from 110000 to 114999 and then repeat. They are written as text, so a
        // reader meets digits in a string cell; the name in column 3 repeats in step with them.
        std::snprintf(text, sizeof text, "%06d", 110000 + i % 5000);
        sink.text(r, 2, text);
        std::snprintf(text, sizeof text, "国电转债%d号", i % 5000);
        sink.text(r, 3, text);
        sink.text(r, 4, markets[size_t(i) % markets.size()].constData());
        sink.text(r, 5, roles[size_t(i) % roles.size()].constData());
        sink.text(r, 6, types[size_t(i) % types.size()].constData());
        sink.text(r, 7, channels[size_t(i) % channels.size()].constData());
        sink.text(r, 8, settlements[size_t(i) % settlements.size()].constData());
        // The fraction is .25 or .75 in every row, which a double holds exactly, whereas most of
        // the hundredths in the next column have no exact binary form.
        sink.number(r, 9, 1000.25 + i * 3.5, true);
        sink.number(r, 10, (i % 100) * 0.01, true);
        sink.number(r, 11, double(i % 1000 * 10), false);
        std::snprintf(text, sizeof text, "星河证券营业部%d", i % 300);
        sink.text(r, 12, text);
        std::snprintf(text, sizeof text, "6001%04d", i % 40);
        sink.text(r, 13, text);
        // The row number makes this text different in every row, so repeated strings cannot keep
        // the string table small: it has to hold at least one entry per data row.
        std::snprintf(text, sizeof text, "第%d笔承分销业务的备注 memo %d", i, i * 7);
        sink.text(r, 14, text);
    }
}

// The workbook owns the sheet and the formats, and this struct has no destructor: whoever makes
// the sink must call workbook_close on `book`. The member order matters too, since members are
// initialized as declared and the later three are made from `book`.
struct XlsxSink
{
    explicit XlsxSink(const QString &path)
        : book(workbook_new(QFile::encodeName(path).constData()))
        , sheet(workbook_add_worksheet(book, "承分销"))
        , dateFormat(workbook_add_format(book))
        , amountFormat(workbook_add_format(book))
    {
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        format_set_num_format(amountFormat, "#,##0.00");
    }
    void text(int r, int c, const char *value)
    {
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), value, nullptr);
    }
    void date(int r, int c, QDate day)
    {
        // libxlsxwriter turns this into a serial day number; it is the cell format that makes the
        // number a date for a reader.
        lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0};
        worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &when, dateFormat);
    }
    void number(int r, int c, double value, bool amount)
    {
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value, amount ? amountFormat : nullptr);
    }

    lxw_workbook *book;
    lxw_worksheet *sheet;
    lxw_format *dateFormat;
    lxw_format *amountFormat;
};

// The .xls through the project's BIFF8 writer, so that no spreadsheet program is needed.
struct XlsSink
{
    // `book` must stay the first member, because both format indexes come from calls on it. A
    // number format is registered first and its index then goes into the cell format.
    XlsSink()
        : book(u"承分销"_s)
        , dateFormat(book.addCellFormat({0, book.addNumberFormat(u"yyyy-mm-dd"_s)}))
        , amountFormat(book.addCellFormat({0, book.addNumberFormat(u"#,##0.00"_s)}))
    {
    }
    void text(int r, int c, const char *value) { book.addText(r, c, QString::fromUtf8(value)); }
    // Dates are stored as days since 1899-12-30, the base that agrees with spreadsheet serial
    // numbers from March 1900 on. 2014-01-01 becomes 41640.
    void date(int r, int c, QDate day) { book.addNumber(r, c, double(QDate(1899, 12, 30).daysTo(day)), dateFormat); }
    void number(int r, int c, double value, bool amount)
    {
        book.addNumber(r, c, value, amount ? amountFormat : Biff8Workbook::kDefaultFormat);
    }

    Biff8Workbook book;
    int dateFormat;
    int amountFormat;
};

void writeWorkbook(const QString &path)
{
    XlsxSink sink(path);
    generateCells(sink);
    // Closing is what writes the file, and it also frees the workbook with its sheet and formats,
    // so the sink must not be used after this call.
    if (workbook_close(sink.book) != LXW_NO_ERROR)
        std::fprintf(stderr, "writing %s failed\n", QFile::encodeName(path).constData());
}

bool writeXlsWorkbook(const QString &path)
{
    XlsSink sink;
    generateCells(sink);
    QString error;
    if (!sink.book.save(path, error))
        std::fprintf(stderr, "writing %s failed: %s\n", QFile::encodeName(path).constData(),
                     error.toUtf8().constData());
    // The answer tells whether a file is there; main registers the .xls benchmarks and measures
    // their memory only if it is.
    return QFile::exists(path);
}

ReadExcelFileFunction readExcelFile()
{
    // The lookup runs once and its result is kept, a null one included. The library is not closed
    // again, which keeps the function pointer valid. applicationDirPath() needs the
    // QCoreApplication, so main creates that first.
    static ReadExcelFileFunction function = [] {
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/bwCommon.so"_s);
        void *library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ReadExcelFileFunction>(dlsym(library, "ReadExcelFile")) : nullptr;
    }();
    return function;
}

void readOurs(benchmark::State &state, const QString &file)
{
    // Fetched before the loop so that loading the library is not part of the measured time.
    const ReadExcelFileFunction read = readExcelFile();
    if (!read) {
        state.SkipWithError("bwCommon.so or ReadExcelFile not found");
        return;
    }
    for (auto _ : state) {
        // The recordset lives inside the loop, so each iteration reads the file from scratch and
        // the time to free the result counts as well.
        RecordsetPtr rs;
        QString error;
        // 1 is the one answer taken as success; anything else ends the benchmark with the reader's
        // own message.
        if (read(kQuery, file, false, rs, error) != 1) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(rs->recordCount());
    }
}

void read_workbook_xlsx_ours(benchmark::State &state)
{
    readOurs(state, xlsxPath());
}

void read_workbook_xls_ours(benchmark::State &state)
{
    readOurs(state, xlsPath());
}

std::vector<char> inflate(zip_t *zip, const char *name)
{
    zip_stat_t st;
    std::vector<char> data;
    if (zip_stat(zip, name, 0, &st) != 0)
        return data;
    // st.size is the uncompressed size. The spare byte keeps the buffer from being empty even for
    // an entry of no length.
    data.resize(st.size + 1);
    zip_file_t *f = zip_fopen(zip, name, 0);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // zip_fread answers -1 on failure, which becomes an empty vector, the same result as for an
    // entry that is not in the archive.
    data.resize(n > 0 ? std::size_t(n) : 0);
    return data;
}

// Inflate the sheet and the shared strings, parse both with pugixml, visit every cell once.
void read_workbook_xlsx_floor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(xlsxPath());
    for (auto _ : state) {
        int error = 0;
        zip_t *zip = zip_open(path.constData(), ZIP_RDONLY, &error);
        std::vector<char> strings = inflate(zip, "xl/sharedStrings.xml");
        std::vector<char> sheet = inflate(zip, "xl/worksheets/sheet1.xml");
        // Both entries are already copied out, so the archive can go; discarding closes it without
        // writing anything back.
        zip_discard(zip);

        std::size_t sum = 0;
        pugi::xml_document sst;
        // Parsing in place changes the buffer, and the nodes keep pointing into it. `strings` and
        // `sheet` are declared before the documents and therefore outlive them.
        sst.load_buffer_inplace(strings.data(), strings.size());
        for (pugi::xml_node si : sst.document_element().children("si"))
            sum += std::strlen(si.child("t").child_value());
        pugi::xml_document doc;
        doc.load_buffer_inplace(sheet.data(), sheet.size());
        for (pugi::xml_node row : doc.document_element().child("sheetData").children("row")) {
            for (pugi::xml_node c : row.children("c")) {
                // Taking the lengths forces every reference, type and value to be read. A string
                // cell's value is just its index into the shared strings, and the floor does not
                // look it up.
                sum += std::strlen(c.attribute("r").value()) + std::strlen(c.attribute("t").value())
                       + std::strlen(c.child("v").child_value());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// What `number` holds depends on `type`: the value itself for NUMBER, the string table index for
// LABELSST, the still encoded 32 bits for RK and MULRK, and 0 for the rest.
struct PlainCell
{
    quint16 row, column, xf, type;
    double number;
};

// Read the workbook stream with libgsf and decode every cell record into a plain struct.
void read_workbook_xls_floor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(xlsPath());
    for (auto _ : state) {
        GError *error = nullptr;
        GsfInput *input = gsf_input_stdio_new(path.constData(), &error);
        GsfInfile *storage = gsf_infile_msole_new(input, &error);
        GsfInput *stream = gsf_infile_child_by_name(storage, "Workbook");
        const gsf_off_t size = gsf_input_size(stream);
        std::vector<guint8> bytes(static_cast<std::size_t>(size));
        gsf_input_read(stream, std::size_t(size), bytes.data());
        std::vector<PlainCell> cells;
        const guint8 *d = bytes.data();
        std::size_t p = 0;
        auto u16 = [](const guint8 *q) { return quint16(q[0] | (q[1] << 8)); };
        // The top byte is widened before the shift, since shifting a set high bit into the sign of
        // an int would be wrong for values from 0x80000000 up.
        auto u32 = [](const guint8 *q) { return quint32(q[0] | (q[1] << 8) | (q[2] << 16) | (quint32(q[3]) << 24)); };
        // Each record is a four-byte header, type and length in little-endian order, followed by
        // `length` bytes. A NUMBER record has 14 of them, so `p` moves on by 18; types not listed
        // are stepped over the same way.
        while (p + 4 <= bytes.size()) {
            const quint16 type = u16(d + p);
            const quint16 length = u16(d + p + 2);
            const guint8 *r = d + p + 4;
            switch (type) {
            case 0x00FD: // LABELSST
                cells.push_back({u16(r), u16(r + 2), u16(r + 4), type, double(u32(r + 6))});
                break;
            case 0x0203: { // NUMBER
                double v;
                // The double sits at an arbitrary byte offset, so it is copied out rather than
                // read through a cast pointer.
                std::memcpy(&v, r + 6, 8);
                cells.push_back({u16(r), u16(r + 2), u16(r + 4), type, v});
                break;
            }
            case 0x027E: // RK
                cells.push_back({u16(r), u16(r + 2), u16(r + 4), type, double(u32(r + 6))});
                break;
            case 0x00BD: // MULRK
                // The record holds the row, the first column, six bytes per cell and the last
                // column. With length 18 that is (18 - 6) / 6 = 2 cells, in the first column and
                // the one after it.
                for (int i = 0; i < (length - 6) / 6; ++i)
                    cells.push_back(
                        {u16(r), quint16(u16(r + 2) + i), u16(r + 4 + 6 * i), type, double(u32(r + 6 + 6 * i))});
                break;
            case 0x0006: // FORMULA
            case 0x0205: // BOOLERR
            case 0x0204: // LABEL
                cells.push_back({u16(r), u16(r + 2), u16(r + 4), type, 0});
                break;
            default: break;
            }
            p += 4 + std::size_t(length);
        }
        benchmark::DoNotOptimize(cells.data());
        // All three objects are released in every iteration; otherwise memory would grow with the
        // number of iterations.
        g_object_unref(stream);
        g_object_unref(storage);
        g_object_unref(input);
    }
}

// Child process: read the workbook once and answer the peak resident set in KiB.
int peakChild(const char *file)
{
    const ReadExcelFileFunction read = readExcelFile();
    RecordsetPtr rs;
    QString error;
    // A failure becomes exit code 1 without a figure being printed. The check for null comes
    // first, so a missing library is not called.
    if (!read || read(kQuery, QString::fromLocal8Bit(file), false, rs, error) != 1)
        return 1;
    return PrintPeakResident();
}

double peakMib(const QString &file)
{
    return ChildPeakMib({file});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child must branch off before workbooks are generated or benchmarks run, or their memory
    // would count towards its peak.
    if (IsPeakChild(argc, argv, 3))
        return peakChild(argv[2]);

    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    // libgsf has to be initialized before the .xls floor opens its first input.
    gsf_init();
    writeWorkbook(xlsxPath());
    const bool haveXls = writeXlsWorkbook(xlsPath());

    benchmark::RegisterBenchmark("read_workbook_xlsx_ours", read_workbook_xlsx_ours)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("read_workbook_xlsx_floor", read_workbook_xlsx_floor)->Unit(benchmark::kMillisecond);
    if (haveXls) {
        benchmark::RegisterBenchmark("read_workbook_xls_ours", read_workbook_xls_ours)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("read_workbook_xls_floor", read_workbook_xls_floor)->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The names are looked up in what the reporter collected, so they must match the registered
    // ones letter for letter.
    reporter.printRatio("read_workbook_xlsx", "read_workbook_xlsx_ours", "read_workbook_xlsx_floor");
    if (haveXls)
        reporter.printRatio("read_workbook_xls", "read_workbook_xls_ours", "read_workbook_xls_floor");
    else
        std::printf("skipped read_workbook_xls: the .xls could not be written\n");
    std::printf("peak_mib read_workbook_xlsx %.1f\n", peakMib(xlsxPath()));
    if (haveXls)
        std::printf("peak_mib read_workbook_xls %.1f\n", peakMib(xlsPath()));
    return reporter.failed() ? 1 : 0;
}

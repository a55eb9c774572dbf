// Workbooks made to hurt a reader: deep nesting, endless shared strings, decompression
// bombs, huge tokens, cells by the million. Each is generated here (a few megabytes
// that inflate to gigabytes), and each must end in a clear text within bounded memory.
#include "BiffWriter.h"
#include "PackageWriter.h"
#include "QtPrinters.h"
#include "SheetRecordset.h"
#include "WorkbookError.h"
#include "WorkbookReading.h"
#include "CaseName.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <malloc.h>
#include <functional>

using namespace Qt::StringLiterals;
using namespace WorkbookReading;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Resident memory of this process in KiB, from /proc/self/status.
qint64 statusKib(const char *key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the content is taken with readAll() rather than by
    // a loop on atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The key is given with its colon. A line such as "VmRSS:   5120 kB" loses the key and the
        // blanks around it, and its first word gives 5120.
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak of the resident set afresh (Linux: clear_refs 5), memory freed
// before handed back first, so that the read cannot hide in it; answers the resident
// set in bytes.
qint64 resetPeak()
{
    malloc_trim(0);
    // The peak belongs to the whole process, so without a reset a case would inherit that of an
    // earlier one. QFile buffers the write; it reaches the kernel at the latest when `clear` is
    // destroyed on return, before the measured read starts.
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKib("VmRSS:") * 1024;
}

// `resident` is the answer of resetPeak(), called just before the work to be measured. The
// kernel's high-water mark less that baseline is what the work added.
qint64 peakSince(qint64 resident)
{
    return statusKib("VmHWM:") * 1024 - resident;
}

struct Outcome
{
    QString text; // the refusal, or how many records were read
    double seconds = 0;
    qint64 peakBytes = 0; // above the resident set before the read
};

// Time and memory cover reading the cells and building the record set. A refusal becomes the
// outcome's text like a success, so a case compares one string either way. Exceptions other than
// WorkbookError pass through and fail the test.
Outcome readMeasured(const QString &file, const QString &query)
{
    Outcome outcome;
    const qint64 before = resetPeak();
    QElapsedTimer timer;
    timer.start();
    try {
        SheetCells cells = read(file, query);
        // Asked for before `cells` is moved into the record set.
        const int below = cells.firstRowBelow();
        const RecordsetPtr rs = SheetRecordset::build(std::move(cells), false);
        outcome.text = u"read %1 records of %2 fields"_s.arg(rs->recordCount()).arg(rs->fieldCount());
        // The row is counted from 0 and negative when nothing lies below the range; the text
        // counts from 1, so 100 is told as row 101.
        if (below >= 0)
            outcome.text += u", values from row %1 below"_s.arg(below + 1);
    } catch (const WorkbookError &e) {
        outcome.text = e.message();
    }
    outcome.seconds = double(timer.nsecsElapsed()) / 1e9;
    // The cells and the record set are already destroyed here, but the high-water mark still holds
    // their peak.
    outcome.peakBytes = peakSince(before);
    return outcome;
}

// One generated file and the exact text its reading must end in, which is a refusal or a count of
// what was read.
struct HostileCase
{
    const char *name;
    const char *suffix;
    const char *input; // what the file holds, for the table
    // Creates the file when the case runs, not when the table is built; false when writing failed.
    std::function<bool(const QString &file)> write;
    QString query;
    QString text; // %1: the file
};

// A failing case shows its name, not its bytes.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// The directory is removed with the fixture, so a large file stays on disk just for its own case.
class HostileWorkbook : public testing::TestWithParam<HostileCase>
{
protected:
    QTemporaryDir m_dir;
};

TEST_P(HostileWorkbook, endsInAClearTextWithinBoundedMemory)
{
    const HostileCase &c = GetParam();
    const QString file = m_dir.filePath(QString::fromLatin1(c.name) + u'.' + QString::fromLatin1(c.suffix));
    ASSERT_TRUE(c.write(file));
    const Outcome outcome = readMeasured(file, c.query);
    // Not all texts name the file, and arg() warns when there is no place marker to fill.
    EXPECT_EQ(outcome.text, c.text.contains(u"%1"_s) ? c.text.arg(file) : c.text);
    // One line of tab-separated columns per case. The temporary path differs between runs and is
    // printed as F, in a copy, because replace() changes the string in place.
    std::printf("hostile\t%s\t%s\t%.1f MB\t%.2f s\t%.0f MiB\t%s\n", c.name, c.input,
                double(QFileInfo(file).size()) / 1e6, outcome.seconds, double(outcome.peakBytes) / MiB,
                QString(outcome.text).replace(file, u"F"_s).toUtf8().constData());
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's own bookkeeping adds to the resident set, so the limit is checked only
    // without it.
    EXPECT_LT(outcome.peakBytes, 1024 * MiB);
#endif
}

bool writeSheet(const QString &file, const PackageWriter::Part &sheet, const PackageWriter::Part &sharedStrings = {})
{
    return PackageWriter::write(file, PackageWriter::workbook(sheet, sharedStrings));
}

// The unit is kept once beside its count, so a part of two gigabytes takes a few bytes to
// describe.
PackageWriter::Part repeated(const QByteArray &prefix, const QByteArray &unit, qint64 count,
                             const QByteArray &suffix = {})
{
    return {{}, prefix, unit, count, suffix};
}

const QByteArray SheetStart =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray SheetEnd = "</sheetData></worksheet>";

// Wraps the records in a workbook of one sheet. `globals` has to bring the cell formats that the
// cells refer to by index.
bool writeXls(const QString &file, const QByteArray &globals, const QByteArray &sheet)
{
    return BiffWriter::writeWorkbook(file, BiffWriter::workbookStream(globals, {{u"Sheet1"_s, sheet}}));
}

// The refusals several cases share. TooLarge names no file, while the other two do.
const QString TooLarge = u"工作表中的数据过多，无法读取。"_s;
const QString TooDeep = u"文件“%1”的内容嵌套过深，不是正常的Excel工作簿，无法读取。"_s;
const QString Bomb = u"文件“%1”解压后的数据量与文件大小极不相称，不是正常的Excel工作簿，无法读取。"_s;

// Each entry gives the name, the suffix, a note for the printed table, the writer, the query and
// the expected text. Where several limits could stop a file, the text pins down which one must act
// first.
INSTANTIATE_TEST_SUITE_P(
    Generated, HostileWorkbook,
    testing::Values(
        HostileCase{"nestedElements", "xlsx", "30 million nested elements in the sheet",
                    [](const QString &f) { return writeSheet(f, repeated(SheetStart, "<a>", 30'000'000)); },
                    defaultQuery(), TooDeep},
        HostileCase{"emptySharedStrings", "xlsx", "500 million empty shared strings",
                    [](const QString &f) {
                        // The sheet is empty, so the strings alone must cause the refusal. At 5
                        // bytes each they inflate to 2.5 GB, but the answer is TooLarge, not Bomb:
                        // their number has to stop the reader before the inflated size does.
                        return writeSheet(
                            f, PackageWriter::part({}, SheetStart + SheetEnd),
                            repeated("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">",
                                     "<si/>", 500'000'000, "</sst>"));
                    },
                    defaultQuery(), TooLarge},
        HostileCase{"cellsPastTheQueryRows", "xlsx", "2 GB of cells in rows past the query's range",
                    [](const QString &f) {
                        // The unit has 47 bytes, and 45 million of them make about 2.1 GB. Row
                        // 70000 lies below the default query's range, so none of these cells is
                        // kept and a limit on kept cells would not act.
                        return writeSheet(f, repeated(SheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                                                      "<row r=\"70000\"><c r=\"A70000\"><v>1</v></c></row>", 45'000'000,
                                                      SheetEnd));
                    },
                    // Rows may come in any order, so the reader reads past the range to
                    // the sheet's end, and meets the inflation limit on its way.
                    defaultQuery(), Bomb},
        HostileCase{"cellsBesideTheQueryColumns", "xlsx", "2 GB of cells in the query's rows, right of its columns",
                    [](const QString &f) {
                        // One row that goes on for 80 million cells of 24 bytes, about 1.9 GB. XFD
                        // is the last column an .xlsx sheet can have, and repeating it gives the
                        // reader nothing to keep.
                        return writeSheet(f, repeated(SheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c>",
                                                      "<c r=\"XFD1\"><v>1</v></c>", 80'000'000, "</row>" + SheetEnd));
                    },
                    defaultQuery(), Bomb},
        HostileCase{"inflatedBlanks", "xlsx", "2 GB of blanks between two cells",
                    [](const QString &f) {
                        // Blanks between elements yield no cells: 1024 bytes, 2 million times, is
                        // about 2 GB that only the inflation limit can stop.
                        return writeSheet(f, repeated(SheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                                                      QByteArray(1024, ' '), 2'000'000, SheetEnd));
                    },
                    defaultQuery(), Bomb},
        HostileCase{"hugeAttribute", "xlsx", "one attribute of 200 MB",
                    [](const QString &f) {
                        // 8 bytes, 25 million times, form a single attribute value. It is one
                        // token, which a parser would have to hold whole before handing it on.
                        return writeSheet(f, repeated(SheetStart + "<row r=\"1\"><c r=\"A1\" x=\"", "abcdefgh",
                                                      25'000'000, "\"/></row>" + SheetEnd));
                    },
                    defaultQuery(), TooLarge},
        HostileCase{"hugeComment", "xlsx", "one comment of 200 MB",
                    [](const QString &f) {
                        // The same 200 MB as one comment: content that means nothing to the sheet
                        // must still meet the limit on size.
                        return writeSheet(f, repeated(SheetStart + "<!--", "comment ", 25'000'000, "-->" + SheetEnd));
                    },
                    defaultQuery(), TooLarge},
        HostileCase{"millionsOfCells", "xlsx", "4.1 million cells inside the query's range",
                    [](const QString &f) {
                        // Rows of 255 cells, eight distinct ones repeated: too far apart for
                        // deflate to refer back, so the file is as big as real data makes it.
                        QByteArray rows;
                        // 8 rows of 255 cells, repeated 2010 times, make 4,100,400 cells in 16,080
                        // rows. Rows and cells carry no references, so their order gives their
                        // position.
                        for (int r = 0; r < 8; ++r) {
                            rows += "<row>";
                            for (int c = 0; c < 255; ++c)
                                rows += "<c><v>" + QByteArray::number((r * 7919 + c * 104729) % 999983) + "</v></c>";
                            rows += "</row>";
                        }
                        return writeSheet(f, repeated(SheetStart, rows, 2010, SheetEnd));
                    },
                    defaultQuery(), TooLarge},
        HostileCase{
            "entityExpansion", "xlsx", "nested entities behind a document type declaration",
            [](const QString &f) {
                QByteArray doctype = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">";
                // Each entity is ten references to the one before: a is 10 characters, b 100, and
                // j, the last, would be 10 to the power of 10. The expected text refuses the
                // declaration itself, so nothing of this gets expanded.
                for (int i = 1; i < 10; ++i)
                    doctype += "<!ENTITY " + QByteArray(1, char('a' + i)) + " \""
                               + QByteArray("&" + QByteArray(1, char('a' + i - 1)) + ";").repeated(10) + "\">";
                return writeSheet(
                    f, PackageWriter::part(
                           {}, doctype + "]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&j;</t></is></c></row>"
                                   + SheetEnd));
            },
            defaultQuery(), u"文件“%1”含有文档类型声明（DOCTYPE），Excel工作簿中不应有此内容，为安全起见不予读取。"_s},
        HostileCase{"nestedSubstreams", "xls", "a million substreams nested in the sheet",
                    [](const QString &f) {
                        // Each BOF opens a substream, and no EOF closes one, so the depth grows by
                        // one with every record.
                        return writeXls(f, BiffWriter::cellFormats({}), BiffWriter::bof(0x0020).repeated(1'000'000));
                    },
                    defaultQuery(), TooDeep},
        HostileCase{"emptySharedStringsXls", "xls", "20 million empty shared strings",
                    [](const QString &f) {
                        // The counts are little-endian. The length is given because the bytes
                        // contain zeros, at which a plain C string would end.
                        QByteArray sst("\0\x2D\x31\x01\0\x2D\x31\x01", 8); // 20,000,000 twice
                        // An empty string takes 3 bytes, a 16-bit count and the option byte, all
                        // zero; 20 million of them are 60 MB, spread over CONTINUE records.
                        sst += QByteArray(3, '\0').repeated(20'000'000);
                        return writeXls(f, BiffWriter::cellFormats({}) + BiffWriter::continuedRecord(0x00FC, sst, 8223),
                                        {});
                    },
                    defaultQuery(), TooLarge},
        // Each record costs the reader its end offset, so the records count as well as
        // their bytes: 105 million of them (a 420 MB file) once took a gigabyte.
        HostileCase{"emptyContinueRecordsXls", "xls", "3 million empty CONTINUE records after the shared strings",
                    [](const QString &f) {
                        // The table itself is ordinary, with one string. The records after it are
                        // bare headers of 4 bytes, 12 MB in all that add no content.
                        const QByteArray sst = BiffWriter::sst({u"Top"_s})
                                               + BiffWriter::record(0x003C, {}).repeated(3'000'000);
                        // Cell A1 shows string 0. Format 15 is the last of the sixteen General
                        // formats that cellFormats() writes, counted from 0.
                        return writeXls(f, BiffWriter::cellFormats({}) + sst, BiffWriter::labelSst(0, 0, 15, 0));
                    },
                    defaultQuery(),
                    u"文件“%1”中接续记录（CONTINUE）的数目与其内容极不相称，不是正常的Excel工作簿，无法读取。"_s},
        // Every row an .xlsx sheet can have: the rows below the import's are walked to
        // the end (the first of them told), none of them kept.
        HostileCase{"aCellInEveryRowOfTheSheet", "xlsx", "a cell in each of the sheet's 1,048,576 rows",
                    [](const QString &f) {
                        return writeSheet(f, repeated(SheetStart, "<row><c><v>1</v></c></row>", 1'048'576, SheetEnd));
                    },
                    defaultQuery(), u"read 65535 records of 1 fields, values from row 65536 below"_s},
        HostileCase{"cellsPastTheQueryRowsXls", "xls", "3 million cells below a query of ten rows",
                    [](const QString &f) {
                        // The one cell inside the ten rows queried, which gives the single record
                        // expected.
                        QByteArray cells = BiffWriter::number(0, 0, 15, 1);
                        // Row 100 counted from 0, hence "row 101" in the expected text. The same
                        // cell is repeated, and the reader has to pass over all 3 million copies
                        // without keeping them.
                        const QByteArray below = BiffWriter::number(100, 0, 15, 2);
                        cells += below.repeated(3'000'000);
                        return writeXls(f, BiffWriter::cellFormats({}), cells);
                    },
                    u"select * from [$A1:C10]"_s, u"read 1 records of 1 fields, values from row 101 below"_s}),
    caseName);

// An ordinary workbook costs about its cells: the record set, and while reading the
// cells collected in sheet order beside it.
TEST(OrdinaryWorkbook, peaksNearItsCells)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ordinary.xlsx"_s);
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    char text[64];
    // 30000 rows with a date, seven texts and seven numbers. The day stays between 1 and 28, so it
    // is valid in any month.
    for (int r = 0; r < 30000; ++r) {
        lxw_datetime day = {2014 + r % 5, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), 0, &day, date);
        for (int c = 1; c < 15; ++c) {
            if (c % 2) {
                std::snprintf(text, sizeof text, "第%d行第%d列的文字", r, c);
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text, nullptr);
            } else {
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 0.25 + c, nullptr);
            }
        }
    }
    // Closing writes the file and frees the writer's memory, so it has to come before the baseline
    // is taken.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const qint64 before = resetPeak();
    const RecordsetPtr rs = recordset(file);
    const qint64 peak = peakSince(before);
    // All 30000 rows come back as records; the first is not taken as a heading.
    ASSERT_EQ(rs->recordCount(), 30000);
    std::printf("ordinary\t30000 x 15 cells\t%.1f MiB record set\t%.1f MiB peak\n", double(rs->storageBytes()) / MiB,
                double(peak) / MiB);
#if !defined(__SANITIZE_ADDRESS__)
    // The limit grows with the record set, plus a fixed 16 MiB: a record set of 20 MiB may peak at
    // 76 MiB. Keeping several further copies of the cells while reading would exceed it.
    EXPECT_LT(peak, 3 * rs->storageBytes() + 16 * MiB);
#endif
}

} // namespace

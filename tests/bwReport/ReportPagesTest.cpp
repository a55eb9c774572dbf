#include "ReportPrint.h"
#include "ReportToPdf.h"

#include "ExternalReaders.h"
#include "ListGridFixture.h"

#include "CaseName.h"
#include "DisplayFormat.h"
#include "GetLibProcAddress.h"
#include "PdfReportWriter.h"
#include "ReportPages.h"
#include "bwExecModal.h"
#include "bwFileDialog.h"
#include "bwMsgBox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ReportToPdfFunction reportToPdf()
{
    return GetLibProcAddressAs<ReportToPdfFunction>(u"bwReport.dll"_s, u"ReportToPdf"_s);
}

ReportPrintFunction reportPrint()
{
    return GetLibProcAddressAs<ReportPrintFunction>(u"bwReport.dll"_s, u"ReportPrint"_s);
}

const QStringList kTitles{u"日期"_s,     u"证券代码"_s, u"证券名称"_s, u"市场"_s, u"承分销"_s,
                          u"业务类型"_s, u"金额"_s,     u"费用"_s,     u"数量"_s, u"备注"_s};

// A memo that is wider than any column: it wraps within its row.
const QString kLongMemo = u"按合同约定分两期交收，首期于缴款日到账，余款待主承销商确认后于次月十五日前划付至本方帐号，"
                          u"逾期按日万分之五计收违约金"_s;

// The longest values an entry holds: codes of the interbank market, amounts of twelve
// digits with their cents and four decimals, a memo with a line break, a long memo.
QList<EntryRow> longestEntries()
{
    return {
        {1, {2026, 12, 4}, u"2100001.IB"_s, u"22砚溪中票18"_s, 3, 3, 4105, "999999999999.99", "99999999999.9899",
         "999999999999.99", u"第一行备注\n第二行备注"_s},
        {2, {2026, 12, 4}, u"112100411.IB"_s, u"24苇岸同业存单10"_s, 3, 1, 4100, "0.01", "0.0001", "1234567.891",
         kLongMemo},
        {3, {2026, 12, 31}, u"600001"_s, u"甲债券"_s, 1, 2, 4101, "-1234567.5", 0, 0, u""_s},
    };
}

// The amounts show every decimal they have, as the list shows them.
void showFourDecimals(ListGrid &list)
{
    list.data().fieldByName(u"en_je")->setDisplayFormat(u"#,0.00##"_s);
    list.data().fieldByName(u"en_fy")->setDisplayFormat(u"#,0.00##"_s);
}

enum class PdfPath { Export, Preview };

std::string pathName(const ::testing::TestParamInfo<PdfPath> &info)
{
    return info.param == PdfPath::Export ? "export" : "preview";
}

class ReportPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(reportToPdf(), nullptr);
        ASSERT_NE(reportPrint(), nullptr);
    }

    // The PDF as `bwctl export … .pdf` writes it, or as the preview saves it.
    QString writePdf(ListGrid &list, PdfPath path, const QString &name)
    {
        const QString file = dir.filePath(name);
        QString error;
        if (path == PdfPath::Export) {
            EXPECT_TRUE(reportToPdf()(&list.action(), list.grid(), file, error)) << error.toStdString();
            return file;
        }
        FileDialogRecorder dialogs;
        MsgBoxRecorder messages;
        dialogs.queueFile(file);
        ScopedModalRun run([&](QDialog &dialog) {
            if (auto *save = dialog.findChild<QAction *>(u"acSavePdf"_s))
                save->trigger();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(reportPrint()(&list.action(), list.grid(), error)) << error.toStdString();
        EXPECT_EQ(run.runs(), 1);
        EXPECT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(messages.calls().isEmpty()) << messages.calls().value(0).text.toStdString();
        return file;
    }

    // The pages' texts as laid out.
    QStringList pageTexts(const QString &file, QString &skip)
    {
        int pages = 0;
        skip = PdfPageCount(file, pages);
        QStringList texts;
        for (int page = 1; skip.isEmpty() && page <= pages; ++page) {
            QString text;
            skip = PdfText(file, text, page, page);
            texts.append(text);
        }
        return texts;
    }

    QTemporaryDir dir;
};

class ReportPagesOfBothPaths : public ReportPagesTest, public ::testing::WithParamInterface<PdfPath>
{};

// Every character printed is the stored one: codes, amounts to the last decimal, names
// and memos come back whole from the PDF's text, in one Chinese SC font.
TEST_P(ReportPagesOfBothPaths, pdfTextHoldsEveryValueWhole)
{
    ListGrid list(EntryRecordset(longestEntries()));
    showFourDecimals(list);
    const QString file = writePdf(list, GetParam(), u"longest.pdf"_s);
    QString drawn;
    if (const QString reason = PdfDrawnText(file, drawn); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    // A wrapped cell's lines are drawn one after the other.
    const QString joined = QString(drawn).remove(u'\n');
    for (int r = 0; r < 3; ++r) {
        for (const QString &shown : list.shownRow(r)) {
            for (const QString &line : shown.split(u'\n', Qt::SkipEmptyParts))
                EXPECT_TRUE(joined.contains(line)) << "row " << r << ": " << line.toStdString();
        }
    }
    for (const QString &value : {u"2100001.IB"_s, u"112100411.IB"_s, u"999,999,999,999.99"_s,
                                 u"99,999,999,999.9899"_s, u"0.0001"_s, u"-1,234,567.50"_s, u"1234567.891"_s})
        EXPECT_TRUE(drawn.contains(value)) << value.toStdString();
    EXPECT_TRUE(drawn.contains(u"第一行备注\n第二行备注"_s)) << "the memo's line break is a line break";
    EXPECT_TRUE(joined.contains(kLongMemo));
    // 999999999999.99 + 0.01 - 1234567.5 and 99999999999.9899 + 0.0001 + 0.
    const QString total = drawn.split(u'\n').filter(u"合计（3条）"_s).value(0);
    EXPECT_TRUE(total.contains(u"999,998,765,432.50"_s)) << drawn.toStdString();
    EXPECT_TRUE(total.contains(u"99,999,999,999.99"_s)) << drawn.toStdString();

    // One SC family, embedded as subsets, with the map of their codes to characters.
    QList<PdfFontRow> fonts;
    ASSERT_EQ(PdfFonts(file, fonts), QString());
    ASSERT_FALSE(fonts.isEmpty());
    for (const PdfFontRow &font : std::as_const(fonts)) {
        EXPECT_TRUE(font.family.startsWith(u"NotoSansCJKsc-"_s)) << font.name.toStdString();
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
        EXPECT_TRUE(font.subset) << font.name.toStdString();
        EXPECT_TRUE(font.unicode) << font.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReportPagesOfBothPaths, ::testing::Values(PdfPath::Export, PdfPath::Preview),
                         pathName);

// The preview's PDF and the export's are the same pages.
TEST_F(ReportPagesTest, pagesAreTheSameOnBothPaths)
{
    ListGrid list(GeneratedEntries(150));
    QString skip;
    const QStringList exported = pageTexts(writePdf(list, PdfPath::Export, u"export.pdf"_s), skip);
    if (!skip.isEmpty()) {
        GTEST_SKIP() << skip.toStdString();
    }
    const QStringList previewed = pageTexts(writePdf(list, PdfPath::Preview, u"preview.pdf"_s), skip);
    ASSERT_GE(exported.size(), 3);
    EXPECT_EQ(previewed, exported);
}

// The title and filters on the first page, the column titles on every page, the page
// numbers at the foot; the rows in order, each on one page; under them the page's
// subtotals and the running total, the exact sums of the rows above, and on the last
// page the 合计 of the whole list.
TEST_F(ReportPagesTest, everyPageShowsItsRowsSubtotalsAndTheRunningTotal)
{
    const int count = 150;
    ListGrid list(GeneratedEntries(count));
    QString skip;
    const QStringList pages = pageTexts(writePdf(list, PdfPath::Export, u"list.pdf"_s), skip);
    if (!skip.isEmpty()) {
        GTEST_SKIP() << skip.toStdString();
    }
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(u"承分销业务"_s));
    for (const QString &filter : ListFilters())
        EXPECT_TRUE(pages[0].contains(filter)) << filter.toStdString();

    const RecordsetPtr rs = list.data().recordset();
    const QString format = u"#####,0.00"_s;
    const QRegularExpression rowEnd(u"第(\\d+)笔\\s*$"_s);
    QList<int> rows;
    Decimal runningAmount;
    Decimal runningFee;
    for (int p = 0; p < pages.size(); ++p) {
        for (const QString &title : kTitles)
            EXPECT_TRUE(pages[p].contains(title)) << "page " << p + 1 << ": " << title.toStdString();
        EXPECT_TRUE(QString(pages[p]).remove(u' ').contains(u"第%1页/共%2页"_s.arg(p + 1).arg(pages.size()))) << p + 1;
        if (p > 0) {
            EXPECT_FALSE(pages[p].contains(ListFilters().first())) << "filters only on the first page";
        }
        Decimal amount;
        Decimal fee;
        int onPage = 0;
        for (const QString &line : pages[p].split(u'\n')) {
            const QRegularExpressionMatch m = rowEnd.match(line);
            if (!m.hasMatch())
                continue;
            const int row = m.captured(1).toInt();
            rows.append(row);
            ++onPage;
            amount = *Decimal::sum(amount, rs->decimalAt(rs->rowAt(row - 1), 7));
            fee = *Decimal::sum(fee, rs->decimalAt(rs->rowAt(row - 1), 8));
        }
        runningAmount = *Decimal::sum(runningAmount, amount);
        runningFee = *Decimal::sum(runningFee, fee);
        const QStringList lines = pages[p].split(u'\n');
        const QString subtotal = lines.filter(u"本页小计（%1条）"_s.arg(onPage)).value(0);
        EXPECT_TRUE(subtotal.contains(DisplayFormat::formatDecimal(format, amount))) << subtotal.toStdString();
        EXPECT_TRUE(subtotal.contains(DisplayFormat::formatDecimal(format, fee))) << subtotal.toStdString();
        const bool last = p + 1 == pages.size();
        const QString running =
            lines.filter(last ? u"合计（%1条）"_s.arg(count) : u"累计（%1条）"_s.arg(rows.size())).value(0);
        EXPECT_TRUE(running.contains(DisplayFormat::formatDecimal(format, runningAmount))) << running.toStdString();
        EXPECT_TRUE(running.contains(DisplayFormat::formatDecimal(format, runningFee))) << running.toStdString();
    }
    QList<int> expected;
    for (int r = 1; r <= count; ++r)
        expected.append(r);
    EXPECT_EQ(rows, expected) << "every row once, in order";
    // What a row shows: its date, label and formatted amount.
    const QString first = pages[0].split(u'\n').filter(u"第1笔"_s).value(0);
    EXPECT_TRUE(first.contains(u"2024-01-01"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"承销缴款"_s));
    EXPECT_TRUE(first.contains(u"1,000.50"_s));
}

// Rows in memory whose texts are as wide as asked: `digits` of a column are a code (no
// line may break in it), `characters` a Chinese text (it may wrap).
class SizedRows : public ReportRows
{
public:
    struct Column
    {
        int digits;
        int characters;
    };

    SizedRows(qsizetype rows, QList<Column> columns)
        : m_rows(rows)
        , m_columns(std::move(columns))
    {
    }
    qsizetype count() const override { return m_rows; }
    const ReportCell *typedRow(qsizetype) override { return nullptr; }
    void shownRow(qsizetype index, QStringList &texts) override
    {
        texts.clear();
        for (const Column &c : m_columns) {
            QString text = QString::number(index).rightJustified(c.digits, u'0');
            if (c.characters > 0)
                text = QString(c.characters, u'字');
            texts.append(text);
        }
    }

private:
    qsizetype m_rows;
    QList<Column> m_columns;
};

ReportContent sizedContent(ReportRows &rows, int columns, int repeated)
{
    ReportContent content;
    content.title = u"承分销业务"_s;
    content.filters = ListFilters();
    for (int c = 0; c < columns; ++c)
        content.columns.append({u"列%1"_s.arg(c), 64, Qt::AlignLeft, Qt::AlignCenter, QString(), false});
    content.repeatedColumns = repeated;
    content.rows = &rows;
    return content;
}

struct FitCase
{
    const char *name;
    int columns;
    SizedRows::Column column;
    QPageLayout::Orientation orientation;
    double minScale;
    double maxScale;
    bool banded;
};

class ReportPagesFit : public ::testing::TestWithParam<FitCase>
{};

// Upright while the columns fit; across; shrunk a little; texts wrapped further; shrunk
// to the readable limit; beyond it bands of pages that repeat the naming columns.
TEST_P(ReportPagesFit, pageFitsTheColumnsToItsWidth)
{
    const FitCase &c = GetParam();
    SizedRows rows(100, QList<SizedRows::Column>(c.columns, c.column));
    const ReportContent content = sizedContent(rows, c.columns, 3);
    ReportPages pages(content);
    pages.layout();
    EXPECT_EQ(pages.pageLayout().orientation(), c.orientation);
    EXPECT_EQ(pages.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_GE(pages.scale(), c.minScale);
    EXPECT_LE(pages.scale(), c.maxScale);
    EXPECT_GE(pages.scale(), ReportPages::kMinScale);
    EXPECT_EQ(pages.bandCount() > 1, c.banded);

    // Every column on each row of pages once, the naming ones on every band.
    QList<int> seen;
    for (int band = 0; band < pages.bandCount(); ++band) {
        const QList<int> columns = pages.columnsOf(band);
        if (c.banded) {
            ASSERT_GE(columns.size(), 4);
            EXPECT_EQ(columns.mid(0, 3), (QList<int>{0, 1, 2})) << "band " << band;
            seen += columns.mid(band == 0 ? 0 : 3);
        } else {
            seen += columns;
        }
    }
    QList<int> all;
    for (int i = 0; i < c.columns; ++i)
        all.append(i);
    EXPECT_EQ(seen, all);
    // A code never shares its column with a narrower width than its own.
    if (c.column.characters == 0) {
        for (int band = 0; band < pages.bandCount(); ++band) {
            for (int column : pages.columnsOf(band))
                EXPECT_GE(pages.columnWidth(band, column), 0.99 * pages.columnWidth(0, 0)) << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ReportPagesFit,
    ::testing::Values(FitCase{"fewColumnsUpright", 5, {10, 0}, QPageLayout::Portrait, 1, 1, false},
                      FitCase{"moreColumnsAcross", 10, {11, 0}, QPageLayout::Landscape, 1, 1, false},
                      FitCase{"shrunkALittle", 14, {11, 0}, QPageLayout::Landscape, 8.0 / 9, 0.999, false},
                      FitCase{"textsWrapAtEightPoints", 10, {1, 30}, QPageLayout::Landscape, 8.0 / 9, 8.0 / 9,
                              false},
                      FitCase{"shrunkToTheLimit", 14, {12, 0}, QPageLayout::Landscape, 7.0 / 9, 8.0 / 9, false},
                      FitCase{"bandsBeyondIt", 30, {12, 0}, QPageLayout::Landscape, 1, 1, true}),
    caseName);

// Every row on exactly one page of each band, in order, the bands of a row of pages
// side by side with the same rows; the first pages keep room for the title and filters.
TEST(ReportPagesLayout, everyRowIsOnItsPagesInOrder)
{
    SizedRows rows(500, QList<SizedRows::Column>(30, {12, 0}));
    const ReportContent content = sizedContent(rows, 30, 3);
    ReportPages pages(content);
    pages.layout();
    const int bands = pages.bandCount();
    ASSERT_GT(bands, 1);
    ASSERT_EQ(pages.pageCount() % bands, 0);
    qsizetype next = 0;
    for (int page = 0; page < pages.pageCount(); page += bands) {
        EXPECT_EQ(pages.firstRowOf(page), next) << page;
        for (int band = 1; band < bands; ++band) {
            EXPECT_EQ(pages.firstRowOf(page + band), next) << "the band beside it shows the same rows";
            EXPECT_EQ(pages.rowCountOf(page + band), pages.rowCountOf(page));
        }
        next += pages.rowCountOf(page);
    }
    EXPECT_EQ(next, 500);
    EXPECT_LT(pages.rowCountOf(0), pages.rowCountOf(bands)) << "the title takes room on the first pages";
}

// A text wider than its column wraps within its row; a row taller than a page goes on
// over the next pages; every character comes back from the PDF.
TEST(ReportPagesLayout, longTextsWrapAndGoOnOverPages)
{
    QTemporaryDir dir;
    const QString memo = QString(4000, u'永') + u"完"_s;
    QList<EntryRow> entries = longestEntries();
    entries[1].memo = memo;
    ListGrid list(EntryRecordset(entries));
    QString error;
    const QString file = dir.filePath(u"long.pdf"_s);
    ASSERT_TRUE(reportToPdf()(&list.action(), list.grid(), file, error)) << error.toStdString();
    int count = 0;
    QString drawn;
    if (const QString reason = PdfPageCount(file, count); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    ASSERT_EQ(PdfDrawnText(file, drawn), QString());
    EXPECT_GE(count, 3) << "the memo takes pages of its own";
    EXPECT_EQ(drawn.count(u'永'), 4000);
    EXPECT_EQ(drawn.count(u'完'), 1);
    EXPECT_LT(drawn.lastIndexOf(u'永'), drawn.indexOf(u'完'));
    EXPECT_TRUE(drawn.contains(u"112100411.IB"_s));
    EXPECT_TRUE(drawn.contains(u"合计（3条）"_s));
}

// Rows of given texts, shown as they are.
class TextRows : public ReportRows
{
public:
    explicit TextRows(QList<QStringList> rows)
        : m_rows(std::move(rows))
    {
    }
    qsizetype count() const override { return m_rows.size(); }
    const ReportCell *typedRow(qsizetype) override { return nullptr; }
    void shownRow(qsizetype index, QStringList &texts) override { texts = m_rows[index]; }

private:
    QList<QStringList> m_rows;
};

// Rows with codes, names, right-aligned amounts, a wrapped memo with a line break, and
// characters the report's font lacks (Georgian, from the font Qt falls back to).
TextRows mixedRows()
{
    QList<QStringList> rows;
    for (int r = 0; r < 60; ++r) {
        rows.append({u"2100%1.IB"_s.arg(r, 3, 10, QChar(u'0')), u"24苇岸同业存单%1"_s.arg(r),
                     u"%1,234,567.89"_s.arg(r + 1), r % 7 == 0 ? kLongMemo : u"第一行\n第二行 ქართული"_s});
    }
    return TextRows(rows);
}

ReportContent mixedContent(ReportRows &rows)
{
    ReportContent content;
    content.title = u"承分销业务"_s;
    content.filters = ListFilters();
    content.columns = {{u"证券代码"_s, 64, Qt::AlignLeft, Qt::AlignCenter, QString(), false},
                       {u"证券名称"_s, 64, Qt::AlignLeft, Qt::AlignCenter, QString(), false},
                       {u"金额"_s, 64, Qt::AlignRight, Qt::AlignCenter, QString(), false},
                       {u"备注"_s, 64, Qt::AlignLeft, Qt::AlignCenter, QString(), false}};
    content.repeatedColumns = 1;
    content.rows = &rows;
    return content;
}

// The share of the inked pixels of `a` with no inked pixel of `b` within two pixels (a
// reader draws a hairline two pixels wide where the painter draws one).
double unmatchedInk(const QImage &a, const QImage &b, int &inked)
{
    inked = 0;
    int unmatched = 0;
    const auto ink = [](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
    };
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!ink(a, x, y))
                continue;
            ++inked;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy) {
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = ink(b, x + dx, y + dy);
            }
            unmatched += !near;
        }
    }
    return inked == 0 ? 1.0 : double(unmatched) / inked;
}

// The PDF of the mixed rows, written by the pages' own writer.
class ReportPagesPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(PdfReportWriter::write(content, false, file, error)) << error.toStdString();
    }

    QTemporaryDir dir;
    TextRows rows = mixedRows();
    ReportContent content = mixedContent(rows);
    QString file = dir.filePath(u"mixed.pdf"_s);
};

// The PDF shows the pages the preview paints: the same breaks, positions and glyphs,
// the characters the font lacks among them; a reader renders it as the painter does.
TEST_F(ReportPagesPdf, pdfPagesLookAsThePreviewPaintsThem)
{
    ReportPages pages(content);
    pages.layout();
    int count = 0;
    if (const QString reason = PdfPageCount(file, count); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    ASSERT_EQ(count, pages.pageCount());
    constexpr int kDpi = 100;
    for (int page = 0; page < pages.pageCount(); ++page) {
        QImage rendered;
        ASSERT_EQ(PdfPageImage(file, page + 1, kDpi, rendered), QString());
        QImage painted(rendered.size(), QImage::Format_Grayscale8);
        painted.fill(Qt::white);
        {
            // Lines a pixel wide and black, as the reader draws hairlines; text smoothed.
            QPainter painter(&painted);
            const QRectF area = pages.pageLayout().paintRect(QPageLayout::Inch);
            painter.translate(area.left() * kDpi, area.top() * kDpi);
            painter.scale(kDpi / ReportPages::kDotsPerInch, kDpi / ReportPages::kDotsPerInch);
            pages.paintPage(painter, page);
        }
        int inkedPdf = 0;
        int inkedPreview = 0;
        const double pdfOnly = unmatchedInk(rendered, painted, inkedPdf);
        const double previewOnly = unmatchedInk(painted, rendered, inkedPreview);
        EXPECT_GT(inkedPdf, 10000) << "page " << page + 1;
        EXPECT_GT(inkedPreview, 10000) << "page " << page + 1;
        EXPECT_LT(pdfOnly, 0.05) << "page " << page + 1;
        EXPECT_LT(previewOnly, 0.05) << "page " << page + 1;
    }
}

// Every character comes back from the PDF's text, those the font lacks too, each cell
// whole; the file passes qpdf's check of its structure where qpdf is installed.
TEST_F(ReportPagesPdf, pdfTextGivesBackEveryCharacterAndTheFileIsSound)
{
    QString drawn;
    if (const QString reason = PdfDrawnText(file, drawn); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    const QString joined = QString(drawn).remove(u'\n');
    for (qsizetype r = 0; r < rows.count(); ++r) {
        QStringList texts;
        rows.shownRow(r, texts);
        for (const QString &text : std::as_const(texts)) {
            for (const QString &line : text.split(u'\n'))
                EXPECT_TRUE(joined.contains(line)) << "row " << r << ": " << line.toStdString();
        }
    }
    EXPECT_TRUE(drawn.contains(u"第二行 ქართული"_s));
    const QString qpdf = QStandardPaths::findExecutable(u"qpdf"_s);
    if (qpdf.isEmpty())
        return;
    QProcess check;
    check.start(qpdf, {u"--check"_s, file});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

// The preview paints a page only when it comes into view: a long list shows its first
// page without painting the others, and a page further on when it is looked at.
TEST_F(ReportPagesTest, previewPaintsThePagesLookedAt)
{
    ListGrid list(GeneratedEntries(20000));
    QString title;
    int pages = 0;
    int paintedFirst = 0;
    int paintedLast = 0;
    ScopedModalRun run([&](QDialog &dialog) {
        title = dialog.windowTitle();
        dialog.resize(1000, 800);
        dialog.show();
        QApplication::processEvents();
        auto *view = dialog.findChild<QAbstractScrollArea *>();
        auto *pageBox = dialog.findChild<QSpinBox *>();
        if (!view || !pageBox)
            return int(QDialog::Rejected);
        view->viewport()->repaint();
        pages = pageBox->maximum();
        paintedFirst = view->property("pagesPainted").toInt();
        dialog.findChild<QAction *>(u"acLastPage"_s)->trigger();
        view->viewport()->repaint();
        paintedLast = view->property("pagesPainted").toInt();
        EXPECT_EQ(pageBox->value(), pages) << "the page box follows the view";
        return int(QDialog::Rejected);
    });
    QString error;
    EXPECT_TRUE(reportPrint()(&list.action(), list.grid(), error)) << error.toStdString();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(title, u"打印预览 - 承分销业务"_s);
    EXPECT_GT(pages, 400);
    EXPECT_GE(paintedFirst, 1);
    EXPECT_LE(paintedFirst, 3) << "only the pages in view are painted";
    EXPECT_GT(paintedLast, paintedFirst);
    EXPECT_LE(paintedLast, paintedFirst + 3);
}

// 打印 asks the system's print dialog for a printer, and prints the same pages on it.
// The dialog offers no file of its own (保存为PDF writes files) and lists no folder: its
// file entry, browse button and the completer's model of the home folder are gone.
TEST_F(ReportPagesTest, previewPrintsThePagesOnThePrinterChosen)
{
    ListGrid list(EntryRecordset(longestEntries()));
    // A printer that writes a file stands for the printer chosen.
    const QString file = dir.filePath(u"printed.pdf"_s);
    QStringList titles;
    bool offersFile = true;
    QStringList printers;
    int folderModels = -1;
    MsgBoxRecorder messages;
    ScopedModalRun run([&](QDialog &dialog) {
        titles.append(dialog.windowTitle());
        if (auto *print = qobject_cast<QPrintDialog *>(&dialog)) {
            print->show();
            QApplication::processEvents();
            offersFile = print->testOption(QAbstractPrintDialog::PrintToFile);
            if (auto *browse = print->findChild<QWidget *>(u"fileBrowser"_s))
                offersFile = offersFile || browse->isVisible();
            if (auto *names = print->findChild<QComboBox *>(u"printers"_s)) {
                for (int i = 0; i < names->count(); ++i)
                    printers.append(names->itemText(i));
            }
            folderModels = int(print->findChildren<QFileSystemModel *>().size());
            print->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        }
        dialog.findChild<QAction *>(u"acPrint"_s)->trigger();
        return int(QDialog::Rejected);
    });
    QString error;
    EXPECT_TRUE(reportPrint()(&list.action(), list.grid(), error)) << error.toStdString();
    EXPECT_EQ(titles, (QStringList{u"打印预览 - 承分销业务"_s, u"打印"_s}));
    EXPECT_FALSE(offersFile);
    for (const QString &printer : std::as_const(printers))
        EXPECT_FALSE(printer.contains(u"PDF"_s)) << printer.toStdString();
    EXPECT_EQ(folderModels, 0);
    EXPECT_TRUE(messages.calls().isEmpty()) << messages.calls().value(0).text.toStdString();
    QString drawn;
    if (const QString reason = PdfDrawnText(file, drawn); !reason.isEmpty()) {
        GTEST_SKIP() << reason.toStdString();
    }
    EXPECT_TRUE(drawn.contains(u"2100001.IB"_s));
    EXPECT_TRUE(drawn.contains(u"合计（3条）"_s));
}

// 保存为PDF asks for the file; a file that cannot be written is said in a message box
// and the preview stays open.
TEST_F(ReportPagesTest, previewSaysWhyAPdfCannotBeSaved)
{
    ListGrid list(GeneratedEntries(10));
    const QString file = dir.filePath(u"missing/list.pdf"_s);
    FileDialogRecorder dialogs;
    MsgBoxRecorder messages;
    dialogs.queueFile(file);
    bool closed = false;
    ScopedModalRun run([&](QDialog &dialog) {
        QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
        dialog.findChild<QAction *>(u"acSavePdf"_s)->trigger();
        return int(QDialog::Rejected);
    });
    QString error;
    EXPECT_TRUE(reportPrint()(&list.action(), list.grid(), error));
    ASSERT_EQ(dialogs.requests().size(), 1);
    const FileDialogRequest &request = dialogs.requests().first();
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.title, u"保存为PDF"_s);
    EXPECT_EQ(request.filter, u"PDF文件（*.pdf）|*.pdf"_s);
    EXPECT_EQ(request.defaultExtension, u"pdf"_s);
    EXPECT_EQ(request.initialFile, u"承分销业务.pdf"_s);
    EXPECT_TRUE(request.confirmOverwrite);
    ASSERT_EQ(messages.calls().size(), 1);
    EXPECT_EQ(messages.calls()[0].text, u"无法写入文件“%1”：文件夹不存在"_s.arg(file));
    EXPECT_EQ(messages.calls()[0].caption, u"保存为PDF"_s);
    EXPECT_EQ(messages.calls()[0].flags, 48);
    EXPECT_FALSE(closed) << "the preview stays open";
}

TEST_F(ReportPagesTest, printOfNoGridFailsWithTheReason)
{
    ScopedModalRun run([](QDialog &) { return int(QDialog::Rejected); });
    QObject action;
    QString error;
    EXPECT_FALSE(reportPrint()(&action, nullptr, error));
    EXPECT_EQ(error, u"没有指定要输出的数据表格。"_s);
    EXPECT_EQ(run.runs(), 0);
    error.clear();
    ListGrid list(EntryRecordset({}));
    EXPECT_FALSE(reportToPdf()(&action, list.grid(), dir.filePath(u"list.xlsx"_s), error));
    EXPECT_EQ(error, u"无法输出为“list.xlsx”：请选择PDF文件（*.pdf）。"_s);
}

} // namespace

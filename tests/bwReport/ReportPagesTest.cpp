#include "ReportPrint.h"
#include "ReportToPdf.h"

#include "ExternalReaders.h"
#include "ListGridFixture.h"

#include "ReportPages.h"
#include "GetLibProcAddress.h"
#include "bwExecModal.h"

#include <QDialog>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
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

class ReportPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NE(reportToPdf(), nullptr);
        ASSERT_NE(reportPrint(), nullptr);
    }

    // Writes the PDF and answers its pages' texts.
    QStringList pdfPages(ListGrid &list, QString &skip)
    {
        const QString file = dir.filePath(u"list.pdf"_s);
        QString error;
        EXPECT_TRUE(reportToPdf()(&list.action(), list.grid(), file, error)) << error.toStdString();
        int pages = 0;
        skip = PdfPageCount(file, pages);
        if (!skip.isEmpty())
            return {};
        QStringList texts;
        for (int page = 1; page <= pages; ++page) {
            QString text;
            skip = PdfText(file, text, page, page);
            if (!skip.isEmpty())
                return {};
            texts.append(text);
        }
        return texts;
    }

    QTemporaryDir dir;
};

// The title and filters on the first page, the column titles on every page, the page
// numbers at the foot; the rows in order, each on one page.
TEST_F(ReportPagesTest, pdfHoldsTheTitleFiltersColumnTitlesAndRows)
{
    ListGrid list(GeneratedEntries(120));
    list.action().setProperty("AutoFitColsWidth", true);
    QString skip;
    const QStringList pages = pdfPages(list, skip);
    if (!skip.isEmpty()) {
        GTEST_SKIP() << skip.toStdString();
    }
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(u"承分销业务"_s));
    for (const QString &filter : ListFilters())
        EXPECT_TRUE(pages[0].contains(filter)) << filter.toStdString();
    QList<int> rows;
    const QRegularExpression rowEnd(u"第(\\d+)笔\\s*$"_s);
    for (int p = 0; p < pages.size(); ++p) {
        for (const QString &title : kTitles)
            EXPECT_TRUE(pages[p].contains(title)) << "page " << p + 1 << ": " << title.toStdString();
        // The extraction drops the blanks between Chinese characters.
        EXPECT_TRUE(QString(pages[p]).remove(u' ').contains(u"第%1页/共%2页"_s.arg(p + 1).arg(pages.size()))) << p + 1;
        if (p > 0) {
            EXPECT_FALSE(pages[p].contains(ListFilters().first())) << "filters only on the first page";
        }
        for (const QString &line : pages[p].split(u'\n')) {
            if (const QRegularExpressionMatch m = rowEnd.match(line); m.hasMatch())
                rows.append(m.captured(1).toInt());
        }
    }
    QList<int> expected;
    for (int r = 1; r <= 120; ++r)
        expected.append(r);
    EXPECT_EQ(rows, expected) << "every row once, in order";
    // What a row shows: its date, label and formatted amount.
    const QString first = pages[0].split(u'\n').filter(u"第1笔"_s).value(0);
    EXPECT_TRUE(first.contains(u"2024-01-01"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"承销缴款"_s));
    EXPECT_TRUE(first.contains(u"1,000.50"_s));
}

// At their own widths the columns that do not fit beside the others go on pages of their
// own; fitted, every column is on every page.
TEST_F(ReportPagesTest, columnsKeepTheirWidthsUnlessFitted)
{
    ListGrid list(GeneratedEntries(10));
    QString skip;
    const QStringList wide = pdfPages(list, skip);
    if (!skip.isEmpty()) {
        GTEST_SKIP() << skip.toStdString();
    }
    ASSERT_EQ(wide.size(), 2);
    EXPECT_TRUE(wide[0].contains(u"日期"_s));
    EXPECT_FALSE(wide[0].contains(u"备注"_s));
    EXPECT_TRUE(wide[1].contains(u"备注"_s));
    EXPECT_FALSE(wide[1].contains(u"证券代码"_s));
    EXPECT_TRUE(wide[1].contains(u"第10笔"_s));

    list.action().setProperty("AutoFitColsWidth", true);
    const QStringList fitted = pdfPages(list, skip);
    ASSERT_EQ(fitted.size(), 1);
    for (const QString &title : kTitles)
        EXPECT_TRUE(fitted[0].contains(title)) << title.toStdString();
}

// Rows in memory, for the layout alone.
class NumberedRows : public ReportRows
{
public:
    explicit NumberedRows(qsizetype rows, int columns)
        : m_rows(rows)
        , m_columns(columns)
    {
    }
    qsizetype count() const override { return m_rows; }
    const ReportCell *typedRow(qsizetype) override { return nullptr; }
    void shownRow(qsizetype index, QStringList &texts) override
    {
        texts.clear();
        for (int c = 0; c < m_columns; ++c)
            texts.append(u"%1/%2"_s.arg(index).arg(c));
    }

private:
    qsizetype m_rows;
    int m_columns;
};

// Every row on exactly one page of each band, in order; every column in exactly one
// band; the first pages keep room for the title and filters.
TEST_F(ReportPagesTest, layoutPutsEveryRowAndColumnOnItsPages)
{
    NumberedRows rows(500, 10);
    ReportContent content;
    content.title = u"承分销业务"_s;
    content.filters = ListFilters();
    for (int c = 0; c < 10; ++c)
        content.columns.append({u"列%1"_s.arg(c), c == 5 ? 200 : 110, Qt::AlignLeft, Qt::AlignCenter, QString()});
    content.rows = &rows;
    ReportPages pages(content, false, u"Noto Serif CJK SC"_s);
    QPdfWriter pdf(dir.filePath(u"layout.pdf"_s));
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
    EXPECT_EQ(pages.preferredOrientation(layout), QPageLayout::Landscape);
    layout.setOrientation(QPageLayout::Landscape);
    pdf.setPageLayout(layout);
    pages.layout(pdf);

    ASSERT_GT(pages.pageCount(), 2);
    ASSERT_EQ(pages.pageCount() % 2, 0) << "two bands of columns";
    QList<int> band0 = pages.columnsOf(0);
    QList<int> band1 = pages.columnsOf(1);
    EXPECT_EQ(band0.first(), 0);
    EXPECT_EQ(band0.last() + 1, band1.first());
    EXPECT_EQ(band1.last(), 9);
    qsizetype next = 0;
    for (int page = 0; page < pages.pageCount(); page += 2) {
        EXPECT_EQ(pages.firstRowOf(page), next) << page;
        EXPECT_EQ(pages.firstRowOf(page + 1), next) << "the band beside it shows the same rows";
        EXPECT_EQ(pages.rowCountOf(page + 1), pages.rowCountOf(page));
        next += pages.rowCountOf(page);
    }
    EXPECT_EQ(next, 500);
    EXPECT_LT(pages.rowCountOf(0), pages.rowCountOf(2)) << "the title takes room on the first pages";

    ReportPages fitted(content, true, u"Noto Serif CJK SC"_s);
    fitted.layout(pdf);
    EXPECT_EQ(fitted.columnsOf(0).size(), 10);
    EXPECT_LE(fitted.pageCount(), pages.pageCount() / 2) << "shrunk to the width, more rows fit a page";
}

// The preview shows the pages; closing it is no failure.
TEST_F(ReportPagesTest, previewShowsThePagesAndCancelIsNoFailure)
{
    ListGrid list(GeneratedEntries(120));
    list.action().setProperty("AutoFitColsWidth", true);
    int previewPages = 0;
    QString title;
    ScopedModalRun run([&](QDialog &dialog) {
        title = dialog.windowTitle();
        dialog.show();
        if (auto *preview = dialog.findChild<QPrintPreviewWidget *>()) {
            preview->updatePreview();
            previewPages = preview->pageCount();
        }
        dialog.reject();
        return int(QDialog::Rejected);
    });
    QString error;
    EXPECT_TRUE(reportPrint()(&list.action(), list.grid(), error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(title, u"打印预览 - 承分销业务"_s);
    EXPECT_GE(previewPages, 3);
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

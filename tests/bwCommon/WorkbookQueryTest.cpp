/*
 * Checks which query texts are accepted and which sheet and cells they select. Accepted texts run
 * through one parameterized test. Refused ones are told apart by their exact message, since a
 * malformed statement and a range outside the sheet raise the same exception type. Parsing and
 * fitting are two steps: parse sees only the text, and rangeWithin then gets the row and column
 * limits, so a query can fit one file format and not another.
 */
#include "WorkbookError.h"
#include "WorkbookQuery.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct QueryCase
{
    const char16_t *query;
    const char16_t *sheet;
    bool wholeSheet;
    // Zero-based with both ends included, so A1:IU65535 is {0, 0, 65534, 254}.
    CellRange range; // within an .xlsx sheet
};

class WorkbookQueryParses : public testing::TestWithParam<QueryCase>
{};

TEST_P(WorkbookQueryParses, sheetAndRange)
{
    const QueryCase &c = GetParam();
    const WorkbookQuery q = WorkbookQuery::parse(QString::fromUtf16(c.query));
    EXPECT_EQ(q.sheet(), QString::fromUtf16(c.sheet));
    EXPECT_EQ(q.wholeSheet(), c.wholeSheet);
    const CellRange r = q.rangeWithin(1048576, 16384);
    EXPECT_EQ(r.firstRow, c.range.firstRow);
    EXPECT_EQ(r.firstColumn, c.range.firstColumn);
    EXPECT_EQ(r.lastRow, c.range.lastRow);
    EXPECT_EQ(r.lastColumn, c.range.lastColumn);
}

// Letter case and the order of the corners do not matter: c3:a1 gives {0, 0, 2, 2}. A quoted sheet
// name may itself hold a $; the last one before the closing quote ends the name.
INSTANTIATE_TEST_SUITE_P(Queries, WorkbookQueryParses,
                         testing::Values(QueryCase{u"select * from [$A1:IU65535]", u"", false, {0, 0, 65534, 254}},
                                         QueryCase{u"SELECT * FROM [Sheet1$B2:C3]", u"Sheet1", false, {1, 1, 2, 2}},
                                         QueryCase{u"  select  *  from  [数据$c3:a1] ; ", u"数据", false, {0, 0, 2, 2}},
                                         QueryCase{u"select * from [数据$]", u"数据", true, {0, 0, 1048575, 16383}},
                                         QueryCase{u"select * from [$D4]", u"", false, {3, 3, 3, 3}},
                                         QueryCase{
                                             u"select * from ['My $heet$'A1:B2]", u"My $heet", false, {0, 0, 1, 1}}));

TEST(WorkbookQuery, refusesOtherStatementsWithTheQueryInTheText)
{
    // The null string at the end must give the same message, with nothing between its quotes.
    for (const QString &query :
         {u"select * from Sheet1"_s, u"delete from [$A1:B2]"_s, u"select F1 from [$A1]"_s, u"select * from [A1:B2]"_s,
          u"select * from [$1A:B2]"_s, u"select * from [$A1:B]"_s, u"select * from [$A1:B2] where F1=1"_s, QString()}) {
        try {
            WorkbookQuery::parse(query);
            ADD_FAILURE() << "accepted: " << query.toStdString();
        } catch (const WorkbookError &e) {
            EXPECT_EQ(e.message(), u"查询语句“"_s + query + u"”不正确，应为 select * from [工作表名$区域] 的形式。"_s);
        }
    }
}

TEST(WorkbookQuery, rangePastTheSheetLimitsIsRefused)
{
    struct Case
    {
        QString query;
        int rows, columns;
        QString range; // empty: the range fits
    };
    // The limits are tried at the last cell and just past it: IV is column 256 (9 * 26 + 22) and
    // IW 257, XFD is 16384 and XFE 16385.
    const Case cases[] = {
        {u"select * from [$A1:IV65536]"_s, 65536, 256, {}},
        {u"select * from [$A1:IW1]"_s, 65536, 256, u"A1:IW1"_s},
        {u"select * from [$A1:A65537]"_s, 65536, 256, u"A1:A65537"_s},
        {u"select * from [$A1:XFD1048576]"_s, 1048576, 16384, {}},
        {u"select * from [$A1:XFE1]"_s, 1048576, 16384, u"A1:XFE1"_s},
        {u"select * from [$A1:A9999999]"_s, 1048576, 16384, u"A1:A9999999"_s},
    };
    for (const Case &c : cases) {
        // Stays empty when nothing is thrown, which is what the fitting cases expect.
        QString message;
        try {
            WorkbookQuery::parse(c.query).rangeWithin(c.rows, c.columns);
        } catch (const WorkbookError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.range.isEmpty() ? QString() : u"区域“"_s + c.range + u"”超出了工作表的范围。"_s)
            << c.query.toStdString();
    }
    // Row 0 is in no sheet, so parse must refuse it by itself, without being given any limits.
    try {
        WorkbookQuery::parse(u"select * from [$A0:B2]"_s);
        ADD_FAILURE() << "row 0 accepted";
    } catch (const WorkbookError &e) {
        EXPECT_EQ(e.message(), u"区域“A0:B2”超出了工作表的范围。"_s);
    }
}

} // namespace

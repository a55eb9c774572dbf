/*
 * Checks how a list's column layout is kept as text, how a kept layout is merged over the columns
 * the list has now, and how copied rows are written as tab-separated text. The layout tests follow
 * the data's path: ListLayoutText writes it, ReadListLayout reads it back or gives nullopt, and
 * MergeListLayout fits it to a default layout at a given pixels per inch. Most checks are tables
 * of named cases run through one parameterized test each. The merge cases build on the columns
 * from defaults, so a change there alters their expected values.
 */
#include "ListFrameLayout.h"
#include "TabSeparatedRows.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// gtest finds this overload through the argument's namespace, so it has to stay outside the
// anonymous one. A failed comparison then shows the layout as its kept text.
void PrintTo(const ListLayout &layout, std::ostream *out)
{
    *out << ListLayoutText(layout).toStdString();
}

void PrintTo(const ListColumnLayout &column, std::ostream *out)
{
    *out << column.field.toStdString() << ' ' << column.width << (column.visible ? " shown" : " hidden");
}

namespace {

// The list's default: four columns at 96 pixels per inch, the memo hidden.
ListLayout defaults()
{
    ListLayout layout;
    // The merge cases rely on this order as well as on the widths: a column that the kept layout
    // lacks is placed by its neighbour here.
    layout.columns = {{u"d_rq"_s, 80, true}, {u"vc_zqdm"_s, 80, true}, {u"en_je"_s, 120, true},
                      {u"vc_memo"_s, 120, false}};
    return layout;
}

} // namespace

// --- the kept text -----------------------------------------------------------------

TEST(ListLayoutText, readsBackWhatItWrote)
{
    ListLayout layout = defaults();
    layout.sortField = u"en_je"_s;
    layout.sortDescending = true;
    // Differs from 96, the value read when the text has none, so a lost number would show up as a
    // mismatch.
    layout.pixelsPerInch = 120;
    const std::optional<ListLayout> read = ReadListLayout(ListLayoutText(layout));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, layout);

    // A layout without a sort has to survive the round trip too; the direction is cleared along
    // with the field. Comparing the optional directly also fails if nothing was read.
    layout.sortField.clear();
    layout.sortDescending = false;
    EXPECT_EQ(ReadListLayout(ListLayoutText(layout)), layout);
}

struct UnreadableLayout
{
    // Serves as the case's label; gtest needs parameter names that are unique within the suite and
    // made of letters and digits.
    const char *name;
    const char16_t *text;
};

class ListLayoutUnreadable : public ::testing::TestWithParam<UnreadableLayout>
{
};

TEST_P(ListLayoutUnreadable, isNoLayout)
{
    EXPECT_EQ(ReadListLayout(QStringView(GetParam().text)), std::nullopt);
}

// Besides text that is no JSON, these are JSON values of the wrong shape. A missing or non-list
// columns entry rejects the whole layout, and so does a pixelsPerInch that is a string or 0, even
// though leaving that number out is accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListLayoutUnreadable,
    ::testing::Values(UnreadableLayout{"empty", u""}, UnreadableLayout{"notJson", u"d_rq:80,vc_zqdm:80"},
                      UnreadableLayout{"cutShort", uR"({"columns":[{"field":"d_rq","width":80,)"},
                      UnreadableLayout{"anArray", u"[1,2]"}, UnreadableLayout{"noColumns", u"{}"},
                      UnreadableLayout{"columnsNotAList", uR"({"columns":{"field":"d_rq"}})"},
                      UnreadableLayout{"pixelsPerInchNotANumber", uR"({"columns":[],"pixelsPerInch":"96"})"},
                      UnreadableLayout{"pixelsPerInchZero", uR"({"columns":[],"pixelsPerInch":0})"},
                      UnreadableLayout{"binary", u"\x01\x02\xFFFD\x7F"}),
    caseName);

TEST(ListLayoutText, leavesOutEntriesThatDoNotReadAndKeepsTheRest)
{
    // Of six entries three survive. The one without a field, the one whose visible is a string and
    // the bare 7 are dropped, while the widths -5 and 12.5 only turn into 0 and their columns
    // stay. The merge later replaces a width of 0 with the default one.
    const std::optional<ListLayout> read = ReadListLayout(
        uR"({"columns":[{"field":"d_rq","width":90,"visible":true},{"width":80,"visible":true},
                        {"field":"vc_zqdm","width":80,"visible":"yes"},{"field":"en_je","width":-5,"visible":false},
                        {"field":"vc_memo","width":12.5,"visible":true},7],
             "sort":{"field":"en_je"}})");
    ASSERT_TRUE(read.has_value());
    const std::vector<ListColumnLayout> expected = {
        {u"d_rq"_s, 90, true}, {u"en_je"_s, 0, false}, {u"vc_memo"_s, 0, true}};
    EXPECT_EQ(read->columns, expected);
    EXPECT_EQ(read->sortField, QString()); // a sort without its direction is none
    // The text names no pixelsPerInch, so 96 is assumed.
    EXPECT_EQ(read->pixelsPerInch, 96);
}

// --- a kept layout over today's columns ----------------------------------------------

struct MergeCase
{
    const char *name;
    // Names match in any case and the first entry for a column wins: EN_JE at 100 beats a later
    // en_je at 300, and the result carries the default's spelling.
    std::vector<ListColumnLayout> kept;
    QString keptSort;
    // Kept widths are scaled by ppi / keptPpi and rounded: from 96 to 144, 100 becomes 150 and 81
    // becomes 122 (121.5 rounded up).
    int keptPpi;
    int ppi;
    // Kept columns come in their kept order, and a column missing from them goes right after the
    // one before it in the default. With en_je and d_rq kept, vc_memo follows en_je and vc_zqdm
    // follows d_rq.
    std::vector<ListColumnLayout> expected;
    // Empty when no sort should remain, as when the kept sort names a column that is gone.
    QString expectedSort;
};

class ListLayoutMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(ListLayoutMerge, givesTheListsColumns)
{
    const MergeCase &c = GetParam();
    ListLayout kept;
    kept.columns = c.kept;
    kept.sortField = c.keptSort;
    // Descending in every case, so the check below can tell that the direction falls back to false
    // when the sort field is dropped.
    kept.sortDescending = true;
    kept.pixelsPerInch = c.keptPpi;
    ListLayout base = defaults();
    // Puts the default widths at the case's resolution, as the merge takes them unscaled: at 144
    // the 80 of d_rq becomes 120.
    for (ListColumnLayout &column : base.columns)
        column.width = column.width * c.ppi / 96;
    base.pixelsPerInch = c.ppi;
    const ListLayout merged = MergeListLayout(kept, base, c.ppi);
    EXPECT_EQ(merged.columns, c.expected);
    EXPECT_EQ(merged.sortField, c.expectedSort);
    EXPECT_EQ(merged.sortDescending, !c.expectedSort.isEmpty());
    EXPECT_EQ(merged.pixelsPerInch, c.ppi);
}

// The limits are part of the cases: widths 1 and kListColumnMaxWidth are kept, while 0 and one
// above the maximum take the default. If every kept column is hidden, the default visibility
// returns but the kept widths of 60 stay, so the list never ends up without a column.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ListLayoutMerge,
    ::testing::Values(
        MergeCase{"orderWidthsAndVisibilityAsKept",
                  {{u"en_je"_s, 200, true}, {u"d_rq"_s, 60, false}, {u"vc_memo"_s, 90, true}, {u"vc_zqdm"_s, 80, true}},
                  u"en_je"_s, 96, 96,
                  {{u"en_je"_s, 200, true}, {u"d_rq"_s, 60, false}, {u"vc_memo"_s, 90, true}, {u"vc_zqdm"_s, 80, true}},
                  u"en_je"_s},
        MergeCase{"aColumnThatIsGoneIsLeftOut",
                  {{u"vc_old"_s, 70, true}, {u"vc_zqdm"_s, 50, true}, {u"d_rq"_s, 60, true}, {u"en_je"_s, 100, true},
                   {u"vc_memo"_s, 120, false}},
                  u"vc_old"_s, 96, 96,
                  {{u"vc_zqdm"_s, 50, true}, {u"d_rq"_s, 60, true}, {u"en_je"_s, 100, true}, {u"vc_memo"_s, 120, false}},
                  QString()},
        MergeCase{"aNewColumnComesAfterTheOneBeforeIt",
                  {{u"en_je"_s, 100, true}, {u"d_rq"_s, 60, true}, {u"vc_memo"_s, 120, true}},
                  QString(), 96, 96,
                  {{u"en_je"_s, 100, true}, {u"d_rq"_s, 60, true}, {u"vc_zqdm"_s, 80, true}, {u"vc_memo"_s, 120, true}},
                  QString()},
        MergeCase{"aNewFirstColumnComesFirst",
                  {{u"en_je"_s, 100, true}, {u"vc_zqdm"_s, 60, true}, {u"vc_memo"_s, 120, true}},
                  QString(), 96, 96,
                  {{u"d_rq"_s, 80, true}, {u"en_je"_s, 100, true}, {u"vc_zqdm"_s, 60, true}, {u"vc_memo"_s, 120, true}},
                  QString()},
        MergeCase{"nothingKeptGivesTheDefault", {}, QString(), 96, 96, defaults().columns, QString()},
        MergeCase{"widthsThatAreNoWidthsTakeTheDefault",
                  {{u"d_rq"_s, 0, true}, {u"vc_zqdm"_s, kListColumnMaxWidth + 1, true},
                   {u"en_je"_s, kListColumnMaxWidth, true}, {u"vc_memo"_s, 1, true}},
                  QString(), 96, 96,
                  {{u"d_rq"_s, 80, true}, {u"vc_zqdm"_s, 80, true}, {u"en_je"_s, kListColumnMaxWidth, true},
                   {u"vc_memo"_s, 1, true}},
                  QString()},
        MergeCase{"widthsFollowTheScreensPixelsPerInch",
                  {{u"d_rq"_s, 100, true}, {u"vc_zqdm"_s, 81, true}, {u"en_je"_s, 120, true}, {u"vc_memo"_s, 120, true}},
                  QString(), 96, 144,
                  {{u"d_rq"_s, 150, true}, {u"vc_zqdm"_s, 122, true}, {u"en_je"_s, 180, true},
                   {u"vc_memo"_s, 180, true}},
                  QString()},
        MergeCase{"namesInAnyCaseAndTwiceAreTakenOnce",
                  {{u"EN_JE"_s, 100, true}, {u"en_je"_s, 300, false}, {u"D_RQ"_s, 60, true}},
                  u"D_RQ"_s, 96, 96,
                  {{u"en_je"_s, 100, true}, {u"vc_memo"_s, 120, false}, {u"d_rq"_s, 60, true}, {u"vc_zqdm"_s, 80, true}},
                  u"d_rq"_s},
        MergeCase{"allHiddenShowsTheDefaultVisibility",
                  {{u"d_rq"_s, 60, false}, {u"vc_zqdm"_s, 60, false}, {u"en_je"_s, 60, false}, {u"vc_memo"_s, 60, false}},
                  QString(), 96, 96,
                  {{u"d_rq"_s, 60, true}, {u"vc_zqdm"_s, 60, true}, {u"en_je"_s, 60, true}, {u"vc_memo"_s, 60, false}},
                  QString()}),
    caseName);

// --- copied rows -----------------------------------------------------------------------

struct CellCase
{
    const char *name;
    const char16_t *text;
    // The cell as it should appear in the copied text, including any quotes around it.
    const char16_t *written;
};

class TabSeparatedCell : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(TabSeparatedCell, isQuotedOnlyWhenASpreadsheetWouldSplitIt)
{
    EXPECT_EQ(TabSeparatedRows::cell(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().written));
}

// Only a tab, a line break or a quote brings on quoting; commas, semicolons and outer blanks pass
// unchanged because the separator is a tab. Quotes inside are doubled before the outer pair is
// added, so the single leading quote of "abc comes out as three.
INSTANTIATE_TEST_SUITE_P(
    Cells, TabSeparatedCell,
    ::testing::Values(CellCase{"plain", u"承销缴款", u"承销缴款"}, CellCase{"empty", u"", u""},
                      CellCase{"amount", u"1,500,000.00", u"1,500,000.00"},
                      CellCase{"blanksAndCommas", u" a, b; c ", u" a, b; c "},
                      CellCase{"tab", u"a\tb", u"\"a\tb\""}, CellCase{"lineFeed", u"a\nb", u"\"a\nb\""},
                      CellCase{"carriageReturn", u"a\r\nb", u"\"a\r\nb\""},
                      CellCase{"quotes", u"说\"是\"", u"\"说\"\"是\"\"\""},
                      CellCase{"leadingQuote", u"\"abc", u"\"\"\"abc\""}),
    caseName);

TEST(TabSeparatedRows, writesALinePerRowWithTabsBetweenCells)
{
    TabSeparatedRows rows;
    rows.addRow({u"日期"_s, u"备注"_s});
    rows.addRow({u"2026-12-01"_s, u"two\tparts"_s});
    // A null string writes an empty cell, but its tab remains, so x stays in the second column.
    // The last row ends with a line feed like the others.
    rows.addRow({QString(), u"x"_s});
    EXPECT_EQ(rows.text(), u"日期\t备注\n2026-12-01\t\"two\tparts\"\n\tx\n"_s);
}

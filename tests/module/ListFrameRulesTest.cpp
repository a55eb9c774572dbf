/*
 * Checks three rule functions on their own, without a grid: the text search over a data set, the
 * decision what a mouse press does to a selection, and the colours of a row. The search runs
 * against a five-row data set that is filled anew for each test, and gets its columns as small
 * objects pairing a text getter with an optional numeric field. The press and colour rules only
 * map values to values, so they are run from tables.
 */
#include "DataSet.h"
#include "ListFrameRules.h"
#include "ListFrameSearch.h"
#include "Recordset.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

// --- find over a data set --------------------------------------------------------

namespace {

// Rows 1..5: a name and an amount shown with thousands separators.
class FindNextRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordsetBuilder b({{u"L_ID"_s, FieldType::Integer},
                            {u"vc_name"_s, FieldType::Text, 40},
                            {u"en_je"_s, FieldType::Numeric, 19, 18, 2}});
        const struct
        {
            const char16_t *name;
            double amount;
        } rows[] = {{u"甲方 Alpha", 1500000},
                    {u"乙方 beta", 250.5},
                    {u"丙方 Gamma", 99},
                    {u"丁方 delta", 1200.75},
                    {u"戊方 alpha", 7.25}};
        // Ids count up with the rows, so an L_ID equals the row number that FindNextRecord
        // returns.
        int id = 0;
        for (const auto &row : rows) {
            b.addRow();
            b.setInt(0, ++id);
            b.setText(1, QString::fromUtf16(row.name));
            b.setDouble(2, row.amount);
        }
        data.setRecordset(b.build());
        // Makes the shown text differ from the stored number. Without this format, a search for
        // 1,500,000 and one for 1500000 could not tell the two ways of matching apart.
        data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
    }

    // The getter keeps a raw Field pointer, so the column may be used only while data holds that
    // field. With numeric set, the plain value can match as well as the shown text.
    SearchColumn shown(const char16_t *name, bool numeric = false)
    {
        const Field *field = data.fieldByName(QStringView(name));
        return {[field](Bookmark row) { return field->displayTextAt(row); }, numeric ? field : nullptr};
    }
    std::vector<SearchColumn> all() { return {shown(u"vc_name"), shown(u"en_je", true)}; }

    DataSet data;
};

} // namespace

TEST_F(FindNextRecordTest, looksFromTheRowAfterTheStartAndWrapsToTheFirst)
{
    EXPECT_EQ(FindNextRecord(data, 1, all(), u"alpha"_s, true), 5);
    EXPECT_EQ(FindNextRecord(data, 5, all(), u"alpha"_s, true), 0); // the only match is the start
    // The last argument allows wrapping. From row 3 the search looks at rows 4, 5 and then 1: row
    // 5 holds only the lower-case "alpha", so "Alpha" is found in row 1. With false it ends after
    // row 5 and gives 0.
    EXPECT_EQ(FindNextRecord(data, 3, all(), u"Alpha"_s, true), 1);
    EXPECT_EQ(FindNextRecord(data, 3, all(), u"Alpha"_s, false), 0);
    EXPECT_EQ(FindNextRecord(data, 4, all(), u"方"_s, true), 5);
    EXPECT_EQ(FindNextRecord(data, 5, all(), u"方"_s, true), 1);
    EXPECT_EQ(data.recNo(), 1); // the cursor never moved
}

TEST_F(FindNextRecordTest, matchesTheShownTextAndANumbersPlainValue)
{
    EXPECT_EQ(FindNextRecord(data, 5, all(), u"1,500,000"_s, true), 1);
    EXPECT_EQ(FindNextRecord(data, 5, all(), u"1500000"_s, true), 1);
    EXPECT_EQ(FindNextRecord(data, 1, all(), u"250.5"_s, true), 2);
    // Without the numeric field only the shown text counts.
    EXPECT_EQ(FindNextRecord(data, 5, {shown(u"en_je")}, u"1500000"_s, true), 0);
    // Case matters, and the name column alone does not hold amounts.
    EXPECT_EQ(FindNextRecord(data, 1, {shown(u"vc_name")}, u"BETA"_s, true), 0);
    EXPECT_EQ(FindNextRecord(data, 1, {shown(u"vc_name")}, u"250"_s, true), 0);
}

TEST_F(FindNextRecordTest, findsNothingWithoutTextColumnsOrRows)
{
    // An empty text is contained in any string, so it has to be refused up front or the next row
    // would match.
    EXPECT_EQ(FindNextRecord(data, 1, all(), QString(), true), 0);
    EXPECT_EQ(FindNextRecord(data, 1, {}, u"方"_s, true), 0);
    // No current row (0) still ends: every row is looked at once.
    EXPECT_EQ(FindNextRecord(data, 0, all(), u"甲"_s, true), 1);
    EXPECT_EQ(FindNextRecord(data, 0, all(), u"无"_s, true), 0);
    DataSet closed;
    EXPECT_EQ(FindNextRecord(closed, 1, {}, u"方"_s, true), 0);
    DataSet one;
    RecordsetBuilder b({{u"vc_name"_s, FieldType::Text, 10}});
    b.addRow();
    b.setText(0, u"方"_s);
    one.setRecordset(b.build());
    const Field *name = one.field(0);
    EXPECT_EQ(
        FindNextRecord(one, 1, {{[name](Bookmark row) { return name->displayTextAt(row); }, nullptr}}, u"方"_s, true),
        0);
}

// --- selection by mouse ------------------------------------------------------------

namespace {

// An anchor of -1 stands for no anchor. from and to can keep their 0 for other kinds than Range,
// because the test compares them only for Range.
struct PressCase
{
    const char *name;
    SelectPress press;
    int anchorBefore;
    bool toggleOnPlainClick;
    SelectStep::Kind kind;
    int anchorAfter;
    int from = 0;
    int to = 0;
};

class SelectStepTable : public ::testing::TestWithParam<PressCase>
{};

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;

} // namespace

TEST_P(SelectStepTable, decidesWhatAPressDoes)
{
    const PressCase &c = GetParam();
    const SelectStep step = SelectStepFor(c.press, c.anchorBefore, c.toggleOnPlainClick);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.anchorRow, c.anchorAfter);
    if (c.kind == SelectStep::Range) {
        EXPECT_EQ(step.from, c.from);
        EXPECT_EQ(step.to, c.to);
    }
}

// The select column comes first: it toggles with either button tried here and leaves the anchor
// alone. Elsewhere a button other than the left one only drops the anchor, even with Ctrl. A range
// is given top down whatever the direction: anchor 3 and a press on row 1 give from 1 to 3, with
// the anchor still 3. Without an anchor, Shift just sets one.
INSTANTIATE_TEST_SUITE_P(
    Presses, SelectStepTable,
    ::testing::Values(
        PressCase{
            "selectColumnTogglesAndKeepsTheAnchor", {Qt::LeftButton, {}, true, 4}, 2, false, SelectStep::Toggle, 2},
        PressCase{
            "selectColumnWithTheRightButtonToggles", {Qt::RightButton, {}, true, 4}, 2, false, SelectStep::Toggle, 2},
        PressCase{"ctrlTogglesAndAnchors", {Qt::LeftButton, Ctrl, false, 4}, 2, false, SelectStep::Toggle, 4},
        PressCase{"ctrlAltIsAPlainPress",
                  {Qt::LeftButton, Ctrl | Qt::AltModifier, false, 4},
                  2,
                  false,
                  SelectStep::Replace,
                  4},
        PressCase{"firstShiftOnlyAnchors", {Qt::LeftButton, Shift, false, 4}, -1, false, SelectStep::AnchorOnly, 4},
        PressCase{
            "shiftSelectsDownFromTheAnchor", {Qt::LeftButton, Shift, false, 4}, 2, false, SelectStep::Range, 2, 2, 4},
        PressCase{
            "shiftSelectsUpFromTheAnchor", {Qt::LeftButton, Shift, false, 1}, 3, false, SelectStep::Range, 3, 1, 3},
        PressCase{
            "ctrlShiftSelectsARange", {Qt::LeftButton, Ctrl | Shift, false, 5}, 3, false, SelectStep::Range, 3, 3, 5},
        PressCase{"plainReplaces", {Qt::LeftButton, {}, false, 3}, -1, false, SelectStep::Replace, 3},
        PressCase{"plainTogglesWhenAsked", {Qt::LeftButton, {}, false, 3}, 1, true, SelectStep::Toggle, 3},
        PressCase{"rightButtonDropsTheAnchor", {Qt::RightButton, {}, false, 3}, 2, false, SelectStep::AnchorOnly, -1},
        PressCase{
            "middleButtonDropsTheAnchor", {Qt::MiddleButton, Ctrl, false, 3}, 2, false, SelectStep::AnchorOnly, -1}),
    caseName);

// --- row colours -------------------------------------------------------------------

namespace {

struct ColourCase
{
    const char *name;
    RowLook row;
    QColor background;
    QColor text;
};

class RowColourTable : public ::testing::TestWithParam<ColourCase>
{};

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightBlue(0xDF, 0xE8, 0xF6);
const QColor kLightGreen(0xF5, 0xFF, 0xF0);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// Sets listed, which the number and highlight colours depend on; the flags default to false so
// that a case names only what it tests.
RowLook look(int recNo, bool current = false, bool multiSelect = false, bool inSelection = false,
             bool markChanged = false)
{
    RowLook row;
    row.listed = true;
    row.recNo = recNo;
    row.current = current;
    row.multiSelect = multiSelect;
    row.inSelection = inSelection;
    row.markChanged = markChanged;
    return row;
}

} // namespace

TEST_P(RowColourTable, paintsTheRow)
{
    const RowColors colors = RowColorsFor(GetParam().row);
    EXPECT_EQ(colors.background, GetParam().background);
    EXPECT_EQ(colors.text, GetParam().text);
}

// While multi-selecting, the highlight follows inSelection and not current, hence the white
// current row 3. markChanged alters only the text: row 4 keeps its light green under red letters.
// The last case fills RowLook directly because look() would set listed; as a listed row, its
// number 2 would make it light green.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowColourTable,
    ::testing::Values(ColourCase{"oddRowIsWhite", look(1), kWhite, kBlack},
                      ColourCase{"evenRowIsLightGreen", look(2), kLightGreen, kBlack},
                      ColourCase{"currentRowIsLightBlue", look(2, true), kLightBlue, kBlack},
                      ColourCase{"selectedRowIsLightBlue", look(3, false, true, true), kLightBlue, kBlack},
                      ColourCase{"currentRowNotSelectedWhileSelecting", look(3, true, true, false), kWhite, kBlack},
                      ColourCase{"changedRowIsRed", look(4, false, false, false, true), kLightGreen, kRed},
                      ColourCase{"unlistedRowIsWhite", RowLook{false, false, true, false, 2, false}, kWhite, kBlack}),
    caseName);

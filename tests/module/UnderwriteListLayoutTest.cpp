/*
 * Drives the underwriting list screen as a user would and checks that each user's column widths,
 * column order, shown columns and sort survive closing and reopening. The fixture points the
 * layout store at a file in the test's own folder; open() builds the form, the drag, click and
 * menu helpers change the grid, close() destroys the form, and the next open() must bring the
 * state back. Further tests restore the default from the menu, load a layout that names other
 * columns than the grid has, and start the screen on damaged layout files.
 */
#include "UnderwriteFormFixture.h"

#include "DataSet.h"
#include "FormScaling.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TPopupMenu.h"
#include "GatewaySession.h"
#include "ScreenLayouts.h"
#include "bwMsgBox.h"
#include "Base_ListFrame.h"
#include "CaseName.h"
#include "ziVoduzuzazaDaradForm.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Key under which the layout store holds this screen's layout. The damaged files at the end spell
// the same text as their section name, so both have to change together.
const QString kScreen = u"UnderwriteTradeForm"_s;

// The list screen's columns as the form makes them: field, width at 96 pixels per inch.
const std::vector<std::pair<QString, int>> kDefaultColumns = {
    {u"d_rq"_s, 80},     {u"vc_zqdm"_s, 80},  {u"vc_zqmc"_s, 120}, {u"l_sclb"_s, 100}, {u"l_cxs"_s, 80},
    {u"l_ywlb"_s, 200},  {u"l_tj"_s, 80},     {u"l_jsfs"_s, 80},   {u"en_je"_s, 120},  {u"en_fy"_s, 100},
    {u"l_sl"_s, 100},    {u"vc_jyds"_s, 120}, {u"vc_bfzh"_s, 120}, {u"vc_memo"_s, 120},
};

// Owns the form under test and the path of the layout file. The helpers go through m_form, so they
// may be called only between open() and close().
class UnderwriteListLayout : public UnderwriteFormFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because the layout path below is built from m_dir. A failed ASSERT
        // leaves only the function it stands in, hence the explicit HasFatalFailure() check before
        // going on.
        UnderwriteFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_layouts = m_dir.filePath(u"config/bwunderwrite/layouts.ini"_s);
        SetScreenLayoutFile(m_layouts);
    }
    void TearDown() override
    {
        // The form goes while the layout path still points at the test's file, so whatever it
        // writes on closing lands there. The message count is read last and therefore covers
        // closing too.
        m_form.reset();
        SetScreenLayoutFile(QString());
        UnderwriteFormFixture::TearDown();
        EXPECT_EQ(m_messages.calls().size(), 0);
    }

    TUnderwriteTradeForm &open()
    {
        // make_unique builds the new form before the assignment destroys an old one. Tests
        // therefore call close() or signInAs() first; otherwise the new screen would be set up
        // before the old one is gone.
        m_form = std::make_unique<TUnderwriteTradeForm>();
        m_form->resize(1200, 600);
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }
    // Closes the screen, as the host frees it.
    void close() { m_form.reset(); }

    void signInAs(const QString &user)
    {
        // The form is closed while the old session is still open, so that anything it keeps on
        // closing goes to the user who made the change and not to the next one.
        close();
        CloseGatewaySession();
        QString error;
        ASSERT_TRUE(OpenGatewaySession(u"sqlite:"_s + m_dir.filePath(u"demo.sqlite"_s), user, &error))
            << error.toStdString();
    }

    TBaseListFrame *frame() const { return m_form->ListFrameUnderwriteTrade(); }
    TDBGridEh *grid() const { return frame()->DBGridEh1; }
    QHeaderView *titles() const { return grid()->horizontalHeader(); }
    // Position in the grid's column collection, or -1 when no column has the field. column() uses
    // the result unchecked, so pass it only fields that the grid has.
    int indexOf(QStringView field) const
    {
        for (int i = 0; i < grid()->Columns().Count(); ++i) {
            if (grid()->Columns()[i]->FieldName() == field)
                return i;
        }
        return -1;
    }
    TColumnEh *column(QStringView field) const { return grid()->Columns()[indexOf(field)]; }
    // The collection follows the titles as they are dragged: after dragTitle(u"en_je", 0) the
    // first field here is en_je.
    std::vector<QString> order() const
    {
        std::vector<QString> fields;
        for (int i = 0; i < grid()->Columns().Count(); ++i)
            fields.push_back(grid()->Columns()[i]->FieldName());
        return fields;
    }
    std::vector<QString> defaultOrder() const
    {
        std::vector<QString> fields;
        for (const auto &[field, width] : kDefaultColumns)
            fields.push_back(field);
        return fields;
    }
    // Integer arithmetic that drops the remainder: a width of 80 gives 80 at 96 pixels per inch
    // and 100 at 120.
    int scaled(int width) const { return width * ScreenPixelsPerInch(m_form.get()) / 96; }

    // What a user does with the titles: drags an edge, drags a title, sorts.
    void dragWidth(QStringView field, int width)
    {
        // A section is one pixel wider than its column's Width(), so asking for 333 sets the
        // section to 334.
        titles()->resizeSection(indexOf(field), width + 1);
        // resizeSection() alone sends no mouse event. The release stands for the end of the drag,
        // which is when the width is kept.
        QTest::mouseRelease(titles()->viewport(), Qt::LeftButton, {}, QPoint(2, titles()->height() / 2));
    }
    // moveSection() takes visual positions while indexOf() gives a collection index, so this
    // relies on both orders being the same before the drag.
    void dragTitle(QStringView field, int to) { titles()->moveSection(indexOf(field), to); }
    void clickTitle(QStringView field)
    {
        // The click lands in the middle of the title, away from the edges where the header would
        // take it for a resize.
        const int col = indexOf(field);
        QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {},
                          QPoint(titles()->sectionViewportPosition(col) + titles()->sectionSize(col) / 2,
                                 titles()->height() / 2));
    }
    // The column's entry under "显示" in the grid's menu.
    void toggleShown(const QString &title)
    {
        frame()->PopupMenu1->setPopupComponent(grid());
        frame()->PopupMenu1->DoPopup();
        const QAction *show = FindMenuPath(frame()->PopupMenu1, u"显示"_s, true, {});
        ASSERT_NE(show->menu(), nullptr);
        // Entries are matched by the title shown, not by the field: 交易对手 belongs to vc_jyds.
        // Triggering one flips the column between shown and hidden.
        for (QAction *item : show->menu()->actions()) {
            if (item->text() == title) {
                item->trigger();
                return;
            }
        }
        FAIL() << "no entry " << title.toStdString();
    }
    void expectDefaultLayout()
    {
        EXPECT_EQ(order(), defaultOrder());
        for (const auto &[field, width] : kDefaultColumns) {
            EXPECT_EQ(column(field)->Width(), scaled(width)) << field.toStdString();
            EXPECT_TRUE(column(field)->Visible()) << field.toStdString();
            EXPECT_EQ(column(field)->Title()->SortMarker(), TSortMarkerEh::smNoneEh) << field.toStdString();
        }
        // The default sort is by date, yet the loop above expects no marker on any title, d_rq
        // included.
        EXPECT_EQ(m_form->adoUnderwriteTrade()->sort(), u"d_rq"_s);
    }

    QString m_layouts;
    MsgBoxRecorder m_messages;
    std::unique_ptr<TUnderwriteTradeForm> m_form;
};

} // namespace

TEST_F(UnderwriteListLayout, eachUsersWidthsOrderShownColumnsAndSortComeBackAtTheNextStart)
{
    open();
    expectDefaultLayout();
    // With a single row, neither the sort nor the return to the first row could be told from doing
    // nothing.
    ASSERT_GT(m_form->adoUnderwriteTrade()->recordCount(), 1);
    dragWidth(u"vc_memo", 333);
    EXPECT_FALSE(ReadScreenLayout(kScreen).isEmpty()); // kept when the drag ends
    dragTitle(u"en_je", 0);
    toggleShown(u"交易对手"_s);
    clickTitle(u"en_fy");
    clickTitle(u"en_fy"); // descending
    // Taken from the grid after the drag, so the comparison after reopening covers all 14
    // positions and not just the first.
    const std::vector<QString> adminsOrder = order();
    EXPECT_EQ(adminsOrder.front(), u"en_je"_s);
    close();

    open();
    EXPECT_EQ(order(), adminsOrder);
    EXPECT_EQ(column(u"vc_memo")->Width(), 333);
    EXPECT_FALSE(column(u"vc_jyds")->Visible());
    EXPECT_TRUE(column(u"vc_bfzh")->Visible());
    EXPECT_EQ(column(u"en_fy")->Title()->SortMarker(), TSortMarkerEh::smDownEh);
    EXPECT_EQ(m_form->adoUnderwriteTrade()->sort(), u"en_fy DESC"_s);
    EXPECT_EQ(m_form->adoUnderwriteTrade()->recNo(), 1); // the list starts at its first row, sorted
    // The grid shows what its columns say.
    EXPECT_TRUE(grid()->isColumnHidden(indexOf(u"vc_jyds")));
    EXPECT_EQ(titles()->sectionSize(indexOf(u"vc_memo")), 334);
    EXPECT_EQ(titles()->visualIndex(indexOf(u"en_je")), 0);

    // Another user on this desk starts with the default and keeps his own.
    signInAs(u"clerk"_s);
    open();
    expectDefaultLayout();
    // 13 is the last position of the 14 columns, so the date moves to the end.
    dragTitle(u"d_rq", 13);
    clickTitle(u"vc_zqdm");
    const std::vector<QString> clerksOrder = order();
    EXPECT_EQ(clerksOrder.back(), u"d_rq"_s);
    close();

    signInAs(u"admin"_s);
    open();
    // The clerk's changes in between must not have touched what was kept for admin.
    EXPECT_EQ(order(), adminsOrder);
    EXPECT_EQ(m_form->adoUnderwriteTrade()->sort(), u"en_fy DESC"_s);
    signInAs(u"clerk"_s);
    open();
    EXPECT_EQ(order(), clerksOrder);
    EXPECT_EQ(m_form->adoUnderwriteTrade()->sort(), u"vc_zqdm ASC"_s);
    EXPECT_TRUE(column(u"vc_jyds")->Visible());
}

TEST_F(UnderwriteListLayout, restoringTheDefaultGivesTheDefaultBackAndForgetsTheKeptLayout)
{
    open();
    dragWidth(u"d_rq", 150);
    dragTitle(u"vc_zqmc", 0);
    toggleShown(u"备注"_s);
    clickTitle(u"en_je");
    close();
    open();
    // Makes sure that a changed layout really came back; without it, the return to the default
    // below would prove nothing.
    ASSERT_EQ(order().front(), u"vc_zqmc"_s);
    ASSERT_EQ(m_form->adoUnderwriteTrade()->sort(), u"en_je ASC"_s);
    // Restoring the default changes the sort from en_je to d_rq and so may move rows. The entry's
    // id, not its row number, shows that the current entry stayed the same.
    const int current = m_form->adoUnderwriteTrade()->fieldByName(u"L_ID")->asInteger();

    ASSERT_NE(frame()->NacDefaultLayout, nullptr);
    EXPECT_EQ(frame()->NacDefaultLayout->text(), u"恢复默认列设置"_s);
    frame()->PopupMenu1->setPopupComponent(grid());
    frame()->PopupMenu1->DoPopup();
    EXPECT_TRUE(frame()->NacDefaultLayout->isVisible());
    // Right after the columns' entries.
    const QList<QAction *> items = frame()->PopupMenu1->actions();
    const qsizetype show = items.indexOf(FindMenuPath(frame()->PopupMenu1, u"显示"_s, false, {}));
    EXPECT_EQ(items.value(show + 1), frame()->NacDefaultLayout);
    frame()->NacDefaultLayout->trigger();

    expectDefaultLayout();
    EXPECT_EQ(m_form->adoUnderwriteTrade()->fieldByName(u"L_ID")->asInteger(), current); // the same entry
    EXPECT_EQ(ReadScreenLayout(kScreen), QString());
    close();
    // Opening once more shows that closing after the reset did not write the earlier layout back.
    open();
    expectDefaultLayout();
}

TEST_F(UnderwriteListLayout, aKeptLayoutWithAColumnThatIsGoneAndWithoutANewOneRestoresTheRest)
{
    // Kept by an older screen: a column it had, none for the memo, a sort by the gone column.
    QStringList columns{uR"({"field":"vc_old","width":90,"visible":true})"_s};
    // Each kept width is 10 above the default, so a restored column differs from one left alone:
    // vc_zqdm is kept as 90 and not 80.
    for (const auto &[field, width] : kDefaultColumns) {
        const QString entry = uR"({"field":"%1","width":%2,"visible":true})"_s.arg(field).arg(width + 10);
        if (field == u"en_je"_s)
            columns.insert(1, entry); // 金额 first of those still there
        else if (field != u"vc_memo"_s)
            columns.append(entry);
    }
    ASSERT_TRUE(WriteScreenLayout(
        kScreen, uR"({"pixelsPerInch":96,"columns":[%1],"sort":{"field":"vc_old","descending":true}})"_s.arg(
                     columns.join(u','))));
    open();
    // The expected order is the default with en_je taken out and put first. Keeping vc_memo at the
    // end shows where a column without a kept entry belongs.
    std::vector<QString> expected = defaultOrder();
    expected.erase(std::find(expected.begin(), expected.end(), u"en_je"_s));
    expected.insert(expected.begin(), u"en_je"_s);
    EXPECT_EQ(order(), expected); // the memo after the own account, as by default
    EXPECT_EQ(column(u"vc_zqdm")->Width(), scaled(90));
    EXPECT_EQ(column(u"vc_memo")->Width(), scaled(120));
    EXPECT_TRUE(column(u"vc_memo")->Visible());
    EXPECT_EQ(m_form->adoUnderwriteTrade()->sort(), u"d_rq"_s);
    // The entry for vc_old must not create a column, so the count stays 14.
    EXPECT_EQ(grid()->Columns().Count(), int(kDefaultColumns.size()));
}

struct BadLayoutFile
{
    const char *name;
    QByteArray content; // written at the layout file's path; empty: a folder there
    // Whether a layout can be stored at this path. It is false for the folder, where a change
    // lasts only until the screen closes.
    bool writable;
};

class UnderwriteListBadLayoutFile : public UnderwriteListLayout, public ::testing::WithParamInterface<BadLayoutFile>
{
};

TEST_P(UnderwriteListBadLayoutFile, neverStopsTheScreen)
{
    const BadLayoutFile &c = GetParam();
    QDir().mkpath(QFileInfo(m_layouts).absolutePath());
    if (c.content.isEmpty()) {
        // A folder with the layout file's own name takes its place, so no file can be opened for
        // reading or writing there.
        ASSERT_TRUE(QDir().mkpath(m_layouts));
    } else {
        QFile file(m_layouts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    open();
    expectDefaultLayout();
    EXPECT_GT(m_form->adoUnderwriteTrade()->recordCount(), 0);
    dragTitle(u"l_sl", 0);
    EXPECT_EQ(order().front(), u"l_sl"_s);
    close();

    open();
    // Where the path can be written, the drag replaces the damaged content and l_sl comes back
    // first. Over the folder the default order returns, with d_rq first.
    EXPECT_EQ(order().front(), c.writable ? u"l_sl"_s : u"d_rq"_s);
}

// The binary content gives its length because it begins with a zero byte, at which a plain C
// string would end. The text cases fail at different depths: no JSON at all, JSON cut off inside a
// field name, JSON whose values have the wrong types, and unquoted commas, which QSettings reads
// as a list instead of one text.
INSTANTIATE_TEST_SUITE_P(
    Files, UnderwriteListBadLayoutFile,
    ::testing::Values(
        BadLayoutFile{"binary", QByteArray("\x00\xff\xfe[\x01\x02=\x03\n\x80\x81\x82", 13), true},
        BadLayoutFile{"notJson", "[UnderwriteTradeForm]\nadmin=d_rq:80;vc_zqdm:80\n", true},
        BadLayoutFile{"cutShort", "[UnderwriteTradeForm]\nadmin=\"{\\\"columns\\\":[{\\\"field\\\":\\\"d_r\n", true},
        BadLayoutFile{"wrongTypes",
                      "[UnderwriteTradeForm]\nadmin=\"{\\\"columns\\\":[{\\\"field\\\":7,\\\"width\\\":\\\"x\\\"}],"
                      "\\\"sort\\\":5}\"\n",
                      true},
        BadLayoutFile{"aListNotAText", "[UnderwriteTradeForm]\nadmin=a, b, c\n", true},
        BadLayoutFile{"aFolder", QByteArray(), false}),
    caseName);

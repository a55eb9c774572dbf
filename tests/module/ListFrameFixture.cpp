/*
 * Gives each test a shown list frame over an in-memory data set, with helpers that read rows and
 * click cells and titles. SetUp opens the data before attaching the frame, whose refresh handler
 * calls reopen to build a new record set from rows. A test can thus change rows, trigger a refresh
 * and look at the result. The row helpers move the same data set cursor the frame works on.
 */
#include "ListFrameFixture.h"

#include "Variant.h"
#include "GetLibProcAddress.h"
#include "TVariantList.h"

using namespace Qt::StringLiterals;

RecordsetPtr ListFrameTest::recordsetOf(const std::vector<ListRow> &rows)
{
    // Field order fixes the indexes used in the loop: 0 is L_ID and 3 is en_je, so a field
    // inserted in the middle shifts the setters after it.
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"vc_name"_s, FieldType::Text, 40},
        {u"l_ywlb"_s, FieldType::Text, 10},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"L_XGBZ"_s, FieldType::Integer},
    });
    for (const ListRow &row : rows) {
        b.addRow();
        b.setInt(0, row.id);
        b.setText(1, row.name);
        b.setText(2, row.type);
        b.setDouble(3, row.amount);
        b.setInt(4, row.status);
    }
    return b.build();
}

void ListFrameTest::reopen()
{
    data.setRecordset(recordsetOf(rows));
    if (!handlerSort.isEmpty())
        data.setSort(handlerSort);
    data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
}

void ListFrameTest::SetUp()
{
    SetHostLibraryFolder(QStringLiteral(BW_STUB_FOLDER));
    const auto script = GetLibProcAddressAs<BwCommonScriptFunction>(u"bwCommon.dll"_s, u"bwCommonScript"_s);
    ASSERT_NE(script, nullptr);
    // Resetting the object behind the library's pointer drops entries that an earlier test may
    // have left there.
    common = script();
    *common = BwCommonScript();

    rows = {
        {1, u"甲方 Alpha"_s, u"4100"_s, 1500000.0}, {2, u"乙方 beta"_s, u"4101"_s, 250.5},
        {3, u"丙方 Gamma"_s, u"4102"_s, 99.0},      {4, u"丁方 delta"_s, u"4103"_s, 1200.75},
        {5, u"戊方 Epsilon"_s, u"4104"_s, 7.25},
    };
    reopen();
    frame = new TBaseListFrame;
    grid = frame->DBGridEh1;
    frame->dsData->setDataSet(&data);
    addColumns();
    frame->setLookField(u"L_ID"_s);
    // Set after the first reopen, so refreshes counts only calls made through the frame. A failed
    // ASSERT_EQ leaves just this lambda, before the reopen.
    frame->OnRefresh = [this](DataSet *&ADataSet) {
        ++refreshes;
        ASSERT_EQ(ADataSet, &data);
        reopen();
    };
    frame->resize(700, 300);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
}

void ListFrameTest::TearDown()
{
    // The frame goes while data, which its data source points to, still exists. If SetUp stopped
    // early, frame is null and the delete does nothing.
    delete frame;
    SetHostLibraryFolder(QString());
    EXPECT_EQ(messages.calls().size(), 0);
}

void ListFrameTest::addColumns()
{
    const char16_t *fields[] = {u"L_ID", u"vc_name", u"l_ywlb", u"en_je"};
    const char16_t *titles[] = {u"编号", u"名称", u"业务类型", u"金额"};
    for (int i = 0; i < 4; ++i) {
        TColumnEh *column = grid->Columns().Add();
        column->setFieldName(QString::fromUtf16(fields[i]));
        column->Title()->setCaption(QString::fromUtf16(titles[i]));
        column->setWidth(120);
    }
    // Keys and captions line up by position: 4101 is second here, as 分销卖出 is below.
    grid->Columns()[2]->setKeyList({u"4100"_s, u"4101"_s, u"4102"_s, u"4103"_s, u"4104"_s});
    grid->Columns()[2]->setPickList(
        {u"承销缴款"_s, u"分销卖出"_s, u"承销手续费到账"_s, u"分销手续费支付"_s, u"确认承销收益"_s});
}

int ListFrameTest::idAt(qsizetype recNo)
{
    // Reading another row means moving the shared cursor, so the old position is put back
    // afterwards.
    const qsizetype keep = data.recNo();
    data.setRecNo(recNo);
    const int id = data.fieldByName(u"L_ID")->asInteger();
    data.setRecNo(keep);
    return id;
}

int ListFrameTest::currentId()
{
    return data.fieldByName(u"L_ID")->asInteger();
}

void ListFrameTest::gotoId(int id)
{
    // A missing key fails the test but returns only from here; the caller runs on with its next
    // statement.
    ASSERT_TRUE(data.locate(u"L_ID"_s, id, false)) << id;
}

QPoint ListFrameTest::cellPoint(int col, int row) const
{
    // CellRect also counts the indicator column and title row, hence the offsets.
    const QRect cell = grid->CellRect(col + grid->IndicatorOffset(), row + grid->TitleOffset());
    return grid->viewport()->mapFrom(grid, cell.center());
}

QPoint ListFrameTest::titlePoint(int col) const
{
    // The section position is relative to the header's viewport, so it follows horizontal
    // scrolling.
    QHeaderView *titles = grid->horizontalHeader();
    return QPoint(titles->sectionViewportPosition(col) + titles->sectionSize(col) / 2, titles->height() / 2);
}

void ListFrameTest::clickCell(int col, int row, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    QTest::mouseClick(grid->viewport(), button, mods, cellPoint(col, row));
}

void ListFrameTest::clickTitle(int col)
{
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(col));
}

std::vector<int> ListFrameTest::selectedIds() const
{
    std::vector<int> ids;
    const TVariantList *selection = frame->Selection();
    for (int i = 0; selection && i < selection->Count(); ++i)
        ids.push_back(Variant::toInt(selection->Get(i)));
    return ids;
}

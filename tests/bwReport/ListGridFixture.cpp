/*
 * Builds a list grid over bond entries held in memory, for tests to read or export. Entry rows
 * become a recordset, which passes through the data set and the data source to the grid. Columns
 * find their fields by name, and three of them turn integer codes into Chinese names. Filter lines
 * and a report title are attached as dynamic properties to the window and the action.
 */
#include "ListGridFixture.h"

#include "DateTime.h"
#include "ValueParser.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"

using namespace Qt::StringLiterals;

Money::Money(int value)
    : value(Decimal::fromInteger(value))
{
}

Money::Money(double value)
    : value(*Decimal::fromDouble(value))
{
}

Money::Money(const char *text)
{
    ValueParser::parseDecimal(text, value);
}

RecordsetPtr EntryRecordset(const QList<EntryRow> &rows)
{
    // The setters below address fields by position in this list, so a field inserted or moved here
    // means renumbering them.
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"d_rq"_s, FieldType::DateTime},
        {u"vc_zqdm"_s, FieldType::Text, 20},
        {u"vc_zqmc"_s, FieldType::Text, 60},
        {u"l_sclb"_s, FieldType::Integer},
        {u"l_cxs"_s, FieldType::Integer},
        {u"l_ywlb"_s, FieldType::Integer},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"en_fy"_s, FieldType::Numeric, 19, 18, 2},
        {u"l_sl"_s, FieldType::Numeric, 19, 18, 4},
        {u"vc_memo"_s, FieldType::Text, 200},
    });
    b.reserve(rows.size());
    for (const EntryRow &r : rows) {
        b.addRow();
        b.setInt(0, r.id);
        b.setDateTime(1, DateTime::fromDate(r.date));
        b.setText(2, r.code);
        b.setText(3, r.name);
        b.setInt(4, r.market);
        b.setInt(5, r.role);
        b.setInt(6, r.type);
        // A null amount is made by leaving field 7 unset, which keeps it distinct from zero; an
        // empty memo is left unset likewise.
        if (!r.nullAmount)
            b.setDecimal(7, r.amount.value);
        b.setDecimal(8, r.fee.value);
        b.setDecimal(9, r.quantity.value);
        if (!r.memo.isEmpty())
            b.setText(10, r.memo);
    }
    return b.build();
}

// Every value follows from the index alone, so runs agree. Dates cover the 366 days of 2024 and
// then repeat; codes and names repeat after 900 rows, so i = 900 gives 100000 and 债券0号 again.
// Markets, roles and types stay within the codes the grid has names for.
RecordsetPtr GeneratedEntries(int count)
{
    QList<EntryRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append({i + 1, QDate(2024, 1, 1).addDays(i % 366), u"%1"_s.arg(100000 + i % 900, 6, 10, QChar(u'0')),
                     u"债券%1号"_s.arg(i % 900), 1 + i % 2, 1 + i % 3, 4100 + i % 8, 1000.5 + i, i % 10 * 0.25,
                     double(i % 50 * 100), u"第%1笔"_s.arg(i + 1)});
    }
    return EntryRecordset(rows);
}

QStringList ListFilters()
{
    return {u"账套：1001 成长基金"_s, u"日期：2024-03-01 至 2024-03-31"_s, u"证券代码：全部"_s};
}

ListGrid::ListGrid(RecordsetPtr rows)
    : m_grid(new TDBGridEh(&m_window))
{
    m_window.setProperty("ReportFilters", ListFilters());
    m_data.setRecordset(std::move(rows));
    m_source.setDataSet(&m_data);
    m_grid->setDataSource(&m_source);

    struct GridColumn
    {
        const char16_t *field;
        const char16_t *title;
        int width;
    };
    const GridColumn columns[] = {
        {u"d_rq", u"日期", 80},     {u"vc_zqdm", u"证券代码", 80}, {u"vc_zqmc", u"证券名称", 120},
        {u"l_sclb", u"市场", 100},  {u"l_cxs", u"承分销", 80},     {u"l_ywlb", u"业务类型", 200},
        {u"en_je", u"金额", 120},   {u"en_fy", u"费用", 100},      {u"l_sl", u"数量", 100},
        {u"vc_memo", u"备注", 120},
    };
    // Widths are given for 96 dpi: at 144 dpi the scale is 1.5 and 80 becomes 120.
    const double scale = m_grid->logicalDpiX() / 96.0;
    for (const GridColumn &s : columns) {
        TColumnEh *column = m_grid->Columns().Add();
        column->setFieldName(QString::fromUtf16(s.field));
        column->Title()->setCaption(QString::fromUtf16(s.title));
        column->Title()->setAlignment(Qt::AlignCenter);
        column->setWidth(int(s.width * scale));
    }
    // Items are taken by position in the columns array above, so 3, 4 and 5 must remain the
    // market, role and type columns. Keys and names pair up by position: 52 is fourth, as is 北交所.
    TColumnEh *market = m_grid->Columns().Items(3);
    market->setKeyList({u"1"_s, u"2"_s, u"3"_s, u"52"_s});
    market->setPickList({u"上海"_s, u"深圳"_s, u"国内银行间"_s, u"北交所"_s});
    TColumnEh *role = m_grid->Columns().Items(4);
    role->setKeyList({u"1"_s, u"2"_s, u"3"_s});
    role->setPickList({u"主承销商"_s, u"分销商"_s, u"副主承销商"_s});
    TColumnEh *type = m_grid->Columns().Items(5);
    type->setKeyList({u"4100"_s, u"4101"_s, u"4102"_s, u"4103"_s, u"4104"_s, u"4105"_s, u"4106"_s, u"4107"_s});
    type->setPickList({u"承销缴款"_s, u"分销卖出"_s, u"承销手续费到账"_s, u"分销手续费支付"_s, u"确认承销收益"_s,
                       u"承销手续费收款挂账"_s, u"分销手续费付款挂账"_s, u"承销转入"_s});
    for (TColumnEh *coded : {market, role, type})
        coded->setAlignment(Qt::AlignLeft);
    m_grid->setFrozenCols(3);
    m_data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
    m_data.fieldByName(u"en_fy")->setDisplayFormat(u"#####,0.00"_s);

    m_action.setProperty("ReportTitle", u"承分销业务"_s);
    m_action.setProperty("ShowTitle", true);
}

ListGrid::~ListGrid()
{
    // The body runs before the members are destroyed, so the grid goes while its window, data set
    // and source still exist, and the window no longer has it as a child to delete.
    delete m_grid;
}

// Hidden columns are skipped, so a position in the result counts visible columns only and may
// differ from the column's index.
QStringList ListGrid::shownRow(int row) const
{
    QStringList texts;
    const RecordsetPtr rs = m_data.recordset();
    const Bookmark bookmark = rs->rowAt(row);
    const TDBGridColumnsEh &columns = m_grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns.Items(i)->Visible())
            texts.append(columns.Items(i)->DisplayTextAt(bookmark));
    }
    return texts;
}

// The list frame over a large data set against the floor of the same work:
// - frame_refresh: RefreshNode with a key to locate, against its refresh handler alone
//   (which reopens the data set on a new record set, built as a list query's answer is);
// - find_all_columns: a search over all columns that finds nothing, against building the
//   display text of every searched cell once in a plain loop.
// Prints `ratio NAME VALUE` (our median time over the floor's).
#include "EntryCodes.h"
#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TbwComboBoxValue.h"
#include "Base_ListFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "RatioReporter.h"
#include "SyntheticListEntries.h"
#include "WidgetComparisons.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Row count of the shared data set, and also the modulus for the keys below and twice the cursor
// row of the find. frame_refresh_ours multiplies a key of up to kRows by 7919 in an int, so this
// can grow to 271,181 before that product overflows.
constexpr int kRows = 100000;

const RecordsetPtr &source()
{
    static const RecordsetPtr rs = SyntheticListEntries(kRows);
    return rs;
}

// A list query's answer: a new record set with the same rows, built as a reader builds one.
RecordsetPtr queryResult()
{
    const RecordsetPtr &rs = source();
    RecordsetBuilder b(rs->fields());
    b.reserve(rs->recordCount());
    const int columns = rs->fieldCount();
    for (qsizetype i = 0; i < rs->recordCount(); ++i) {
        const Bookmark row = rs->rowAt(i);
        b.addRow();
        for (int c = 0; c < columns; ++c) {
            // Dates and integers both come out through numberAt and are turned back into their own
            // type here; a type without a case of its own is copied as a double.
            switch (rs->field(c).type) {
            case FieldType::Text: b.setText(c, rs->textAt(row, c)); break;
            case FieldType::DateTime: b.setDateTime(c, DateTime(rs->numberAt(row, c))); break;
            case FieldType::Integer: b.setInt(c, qint64(rs->numberAt(row, c))); break;
            default: b.setDouble(c, rs->numberAt(row, c)); break;
            }
        }
    }
    return b.build();
}

void openOn(DataSet &data)
{
    // The formats are set after the record set is in place and on every reopening, so both sides
    // of frame_refresh pay for them equally.
    data.setRecordset(queryResult());
    data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
    data.fieldByName(u"en_fy")->setDisplayFormat(u"#####,0.00"_s);
}

struct Screen
{
    Screen()
    {
        openOn(data);
        frame.dsData->setDataSet(&data);
        TDBGridEh *grid = frame.DBGridEh1;
        const RecordsetPtr rs = data.recordset();
        // Field 0 gets no column, so column n shows field n + 1: the lists set on columns 3 and 5
        // below belong to fields 4 and 6.
        for (int i = 1; i < rs->fieldCount(); ++i) {
            TColumnEh *column = grid->Columns().Add();
            column->setFieldName(rs->field(i).name);
            column->Title()->setCaption(rs->field(i).name);
            column->setWidth(80);
        }
        grid->Columns()[3]->setKeyList({u"1"_s, u"2"_s, u"3"_s});
        grid->Columns()[3]->setPickList({u"上交所"_s, u"深交所"_s, u"北交所"_s});
        QStringList types;
        QStringList typeLabels;
        for (const EntryCodes::BusinessType &type : EntryCodes::kBusinessTypes) {
            types.append(type.code.text.toString());
            typeLabels.append(type.code.listLabel.toString());
        }
        grid->Columns()[5]->setKeyList(types);
        grid->Columns()[5]->setPickList(typeLabels);
        frame.setLookField(u"L_ID"_s);
        // The handler captures this screen by pointer, so the screen must stay where it was built
        // for as long as the frame may refresh.
        frame.OnRefresh = [this](DataSet *&ADataSet) { openOn(*ADataSet); };
        frame.setSortEnabled(true);
        frame.resize(1200, 700);
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame))
            std::fprintf(stderr, "frame not exposed\n");
        QApplication::processEvents();

        // A range's value is the column's index as text; the entry for all columns goes in front
        // and is then chosen by its value.
        for (int i = 0; i < grid->Columns().Count(); ++i)
            dialog.AddRange(grid->Columns()[i]->Title()->Caption(), QString::number(i));
        dialog.RangeBox()->InsertItem(0, u"<全部>"_s, u"All"_s);
        dialog.SetRange(u"All"_s);
        dialog.SetFindText(u"无此文字"_s);
    }

    // Declared before the frame so that it is destroyed after it: the frame's data source points
    // at this member.
    DataSet data;
    TBaseListFrame frame;
    TbwFindDialog dialog;
};

Screen &screen()
{
    return SharedWidgets<Screen>::get();
}

void frame_refresh_ours(benchmark::State &state)
{
    Screen &s = screen();
    int key = 1;
    for (auto _ : state) {
        // Keys stay in 1..kRows and jump about the list: from 1 to 7920, then to 7920 * 7919 %
        // 100000 + 1 = 18481.
        key = key * 7919 % kRows + 1;
        s.frame.RefreshNode(key);
        if (s.data.fieldByName(u"L_ID")->asInteger() != key)
            state.SkipWithError("the key was not located");
    }
}

void frame_refresh_floor(benchmark::State &state)
{
    Screen &s = screen();
    DataSet *data = &s.data;
    for (auto _ : state) {
        s.frame.OnRefresh(data);
        benchmark::DoNotOptimize(data);
    }
}

void find_all_columns_ours(benchmark::State &state)
{
    Screen &s = screen();
    // A known row to search from; a search without a hit must leave the cursor here, which the
    // check in the loop relies on.
    s.data.setRecNo(kRows / 2);
    for (auto _ : state) {
        s.frame.SearchNext(&s.dialog);
        if (s.data.recNo() != kRows / 2)
            state.SkipWithError("the search moved the cursor");
    }
}

void find_all_columns_floor(benchmark::State &state)
{
    Screen &s = screen();
    const TDBGridColumnsEh &columns = s.frame.DBGridEh1->Columns();
    // Taken once before the timing, since nothing in this loop reopens the data set.
    const RecordsetPtr rs = s.data.recordset();
    const QString text = u"无此文字"_s;
    for (auto _ : state) {
        qsizetype hits = 0;
        for (qsizetype row = 0; row < rs->recordCount(); ++row) {
            const Bookmark bookmark = rs->rowAt(row);
            for (int c = 0; c < columns.Count(); ++c)
                hits += columns.Items(c)->DisplayTextAt(bookmark).contains(text);
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(frame_refresh_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(frame_refresh_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(find_all_columns_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(find_all_columns_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The screen is passed as a callback and each benchmark also asks for it before its loop, so
    // building it is not timed. The names in the triples must match the functions registered
    // above.
    return RunWidgetComparisons(argc, argv, 5, [] { screen(); }, SharedWidgets<Screen>::release,
                                {{"frame_refresh", "frame_refresh_ours", "frame_refresh_floor"},
                                 {"find_all_columns", "find_all_columns_ours", "find_all_columns_floor"}});
}

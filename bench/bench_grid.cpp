// The grid over a large data set against the floor of the same work: a title click
// that sorts and repaints against the record set's sort alone. Prints
// `ratio NAME VALUE` (our median time over the floor's).
#include "DataSet.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "RatioReporter.h"
#include "SyntheticListEntries.h"
#include "WidgetComparisons.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100000;

// The grid with its data, built once and clicked repeatedly. The click handler captures `this`, so
// a Screen has to stay at one address.
struct Screen
{
    Screen()
    {
        data.setRecordset(SyntheticListEntries(kRows));
        source.setDataSet(&data);
        grid.setDataSource(&source);
        const RecordsetPtr rs = data.recordset();
        // Field 0 gets no column, so column i shows field i + 1: column 2 is field 3.
        for (int i = 1; i < rs->fieldCount(); ++i) {
            TColumnEh *column = grid.Columns().Add();
            column->setFieldName(rs->field(i).name);
            column->setWidth(80);
        }
        grid.Columns()[4]->setKeyList({u"1"_s, u"2"_s, u"3"_s});
        grid.Columns()[4]->setPickList({u"上交所"_s, u"深交所"_s, u"北交所"_s});
        data.fieldByName(u"en_je")->setDisplayFormat(u"#####,0.00"_s);
        data.fieldByName(u"en_fy")->setDisplayFormat(u"#####,0.00"_s);
        grid.setDefaultTitleButton(true);
        // What the list frame does on a title button: flip the marker, sort.
        grid.OnTitleBtnClick = [this](QObject *, int, TColumnEh *column) {
            // Read before the loop below clears every marker, this column's included. An unmarked
            // title sorts ascending, the next click descending, then ascending again.
            const bool up = column->Title()->SortMarker() != TSortMarkerEh::smUpEh;
            for (int i = 0; i < grid.Columns().Count(); ++i)
                grid.Columns()[i]->Title()->setSortMarker(TSortMarkerEh::smNoneEh);
            column->Title()->setSortMarker(up ? TSortMarkerEh::smUpEh : TSortMarkerEh::smDownEh);
            data.setSort(column->FieldName() + (up ? u" ASC"_s : u" DESC"_s));
        };
        grid.resize(1200, 700);
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid))
            std::fprintf(stderr, "grid not exposed\n");
        // Drains the events of the first show, so that the first timed click doesn't pay for them.
        QApplication::processEvents();
    }

    // Destroyed in reverse order: the grid goes before the source and the data set it is attached
    // to.
    DataSet data;
    TDataSource source;
    TDBGridEh grid;
};

// The first call creates a widget, so a QApplication must exist by then.
Screen &screen()
{
    return SharedWidgets<Screen>::get();
}

RecordsetPtr &floorSet()
{
    // A set from its own call, apart from the one the screen sorts.
    static RecordsetPtr rs = SyntheticListEntries(kRows);
    return rs;
}

constexpr int kSortColumn = 2; // vc_zqmc, a text column

void title_sort_ours(benchmark::State &state)
{
    Screen &s = screen();
    QHeaderView *titles = s.grid.horizontalHeader();
    // 20 pixels into an 80-pixel column, clear of the section edges, where a header can take a
    // press as a resize.
    const QPoint at(titles->sectionViewportPosition(kSortColumn) + 20, titles->height() / 2);
    for (auto _ : state) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        // Qt posts repaints as events; without this the loop would leave the painting out of the
        // time.
        QApplication::processEvents(); // the repaint
    }
}

void title_sort_floor(benchmark::State &state)
{
    RecordsetPtr rs = floorSet();
    bool up = true;
    for (auto _ : state) {
        rs->setSort(up ? u"vc_zqmc ASC"_s : u"vc_zqmc DESC"_s);
        // Alternates as the clicks do, so no pass repeats the order the one before it set.
        up = !up;
    }
}

} // namespace

BENCHMARK(title_sort_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(title_sort_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunWidgetComparisons(argc, argv, 5,
                                [] {
                                    // Builds both sets up front, so neither timed function has to
                                    // generate its 100,000 rows.
                                    screen();
                                    floorSet();
                                },
                                SharedWidgets<Screen>::release,
                                {{"title_sort", "title_sort_ours", "title_sort_floor"}});
}

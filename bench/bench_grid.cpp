// The grid over a large data set against the floor of the same work: a title click
// that sorts and repaints against the record set's sort alone. Prints
// `ratio NAME VALUE` (our median time over the floor's).
#include "framework/data/DataSet.h"
#include "framework/ui/TColumnEh.h"
#include "framework/ui/TDBGridColumnsEh.h"
#include "framework/ui/TDBGridEh.h"
#include "framework/ui/TDataSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 100000;

// The list screen's columns, with deterministic pseudo-random values.
RecordsetPtr entries()
{
    RecordsetBuilder b({
        {u"L_ID"_s, FieldType::Integer},
        {u"d_rq"_s, FieldType::DateTime},
        {u"vc_zqdm"_s, FieldType::Text, 10},
        {u"vc_zqmc"_s, FieldType::Text, 40},
        {u"l_sclb"_s, FieldType::Text, 4},
        {u"l_cxs"_s, FieldType::Text, 4},
        {u"l_ywlb"_s, FieldType::Text, 4},
        {u"l_tj"_s, FieldType::Text, 4},
        {u"l_jsfs"_s, FieldType::Text, 4},
        {u"en_je"_s, FieldType::Numeric, 19, 18, 2},
        {u"en_fy"_s, FieldType::Numeric, 19, 18, 2},
        {u"l_sl"_s, FieldType::Integer},
        {u"vc_jyds"_s, FieldType::Text, 10},
        {u"vc_bfzh"_s, FieldType::Text, 20},
        {u"vc_memo"_s, FieldType::Text, 60},
    });
    b.reserve(kRows);
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < kRows; ++i) {
        b.addRow();
        b.setInt(0, i + 1);
        b.setDateTime(1, DateTime(44000 + next() % 1000));
        b.setText(2, QString::number(600000 + next() % 5000));
        b.setText(3, QString(u"证券名称"_s + QString::number(next() % 20000)));
        b.setText(4, QString::number(1 + next() % 3));
        b.setText(5, QString::number(1 + next() % 3));
        b.setText(6, QString::number(4100 + next() % 8));
        b.setText(7, QString::number(1 + next() % 3));
        b.setText(8, QString::number(1 + next() % 4));
        b.setDouble(9, double(next() % 100000000) / 100);
        b.setDouble(10, double(next() % 1000000) / 100);
        b.setInt(11, next() % 100000);
        b.setText(12, QString::number(next() % 500));
        b.setText(13, QString(u"B"_s + QString::number(next() % 90000)));
        b.setText(14, QString(u"备注"_s + QString::number(i)));
    }
    return b.build();
}

struct Screen
{
    Screen()
    {
        data.setRecordset(entries());
        source.setDataSet(&data);
        grid.setDataSource(&source);
        const RecordsetPtr rs = data.recordset();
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
        QApplication::processEvents();
    }

    DataSet data;
    TDataSource source;
    TDBGridEh grid;
};

std::unique_ptr<Screen> &screenHolder()
{
    static std::unique_ptr<Screen> s;
    return s;
}

Screen &screen()
{
    if (!screenHolder())
        screenHolder() = std::make_unique<Screen>();
    return *screenHolder();
}

RecordsetPtr &floorSet()
{
    static RecordsetPtr rs = entries();
    return rs;
}

constexpr int kSortColumn = 2; // vc_zqmc, a text column

void title_sort_ours(benchmark::State &state)
{
    Screen &s = screen();
    QHeaderView *titles = s.grid.horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(kSortColumn) + 20, titles->height() / 2);
    for (auto _ : state) {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents(); // the repaint
    }
}

void title_sort_floor(benchmark::State &state)
{
    RecordsetPtr rs = floorSet();
    bool up = true;
    for (auto _ : state) {
        rs->setSort(up ? u"vc_zqmc ASC"_s : u"vc_zqmc DESC"_s);
        up = !up;
    }
}

} // namespace

BENCHMARK(title_sort_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(title_sort_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    screen();
    floorSet();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The widgets go before the application object.
    screenHolder().reset();

    reporter.printRatio("title_sort", "title_sort_ours", "title_sort_floor");
    return reporter.failed() ? 1 : 0;
}

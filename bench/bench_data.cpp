// Data layer against the floor of the same work, measured in the same run. Prints
// `ratio NAME VALUE` (our median time over the floor's) and `bytes_per_row NAME VALUE`.

#include "DateTime.h"
#include "Recordset.h"
#include "RowsetXml.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kXmlRows = 100000;
constexpr qsizetype kSortRows = 100000;
// Ten times the small set below, so that filter_lookup_growth shows how a lookup scales: near 1
// when the time does not depend on the rows, near 10 when it grows in line with them.
constexpr qsizetype kFilterRows = 50000;
constexpr qsizetype kFilterRowsSmall = 5000;
// The keys are prepared ahead and used in rotation, so composing them is not timed.
constexpr int kLookupKeys = 4096;

// Each of these characters is a single UTF-16 unit, so picking by index never splits one.
const QString kSyllables = u"青松远山明湖云岭清泉白鹭星河嘉禾安和泰和远洋青岚东升西岭北辰南湖上海北京天津重庆"
                           u"证券基金信托保险科技能源电力医药钢铁汽车地产传媒通信食品"_s;

// Both lengths are inclusive. The texts repeat from run to run with the same seed, but the
// standard leaves the distribution's algorithm open, so another standard library may give others.
QString chineseText(std::mt19937 &random, int minLength, int maxLength)
{
    const int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
    QString text;
    for (int i = 0; i < length; ++i)
        text += kSyllables[std::uniform_int_distribution<int>(0, int(kSyllables.size()) - 1)(random)];
    return text;
}

FieldDef field(const char *name, FieldType type, int size = 0, int precision = 0, int scale = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    return f;
}

// 17 columns of an entry list: integers, amounts, dates, short Chinese texts.
RecordsetPtr makeEntries(qsizetype rows)
{
    // The setters below address these fields by position, so a field inserted here shifts the
    // numbers in the loop.
    const QList<FieldDef> fields = {
        field("l_id", FieldType::Integer),
        field("l_fundid", FieldType::Integer),
        field("vc_isin", FieldType::Text, 12),
        field("l_sclb", FieldType::Integer),
        field("vc_stockname", FieldType::Text, 40),
        field("d_date", FieldType::DateTime),
        field("d_settle", FieldType::DateTime),
        field("en_amount", FieldType::Currency),
        field("en_price", FieldType::Numeric, 0, 18, 4),
        field("en_quantity", FieldType::Numeric, 0, 18, 2),
        field("en_fee", FieldType::Currency),
        field("en_tax", FieldType::Currency),
        field("vc_memo", FieldType::Text, 200),
        field("l_status", FieldType::Integer),
        field("vc_counterparty", FieldType::Text, 100),
        field("d_created", FieldType::DateTime),
        field("l_busin_type", FieldType::Integer),
    };
    // A fixed seed, so that every run measures the same rows. Each draw moves the sequence on, so
    // an extra one changes all later values.
    std::mt19937 random(20240331);
    // Counterparties come from a pool of 200 names, so the column repeats its texts often, unlike
    // the memos, which are composed for each row.
    std::vector<QString> counterparties;
    for (int i = 0; i < 200; ++i)
        counterparties.push_back(chineseText(random, 4, 8) + u"有限公司"_s);
    RecordsetBuilder b(fields);
    b.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i) {
        b.addRow();
        b.setInt(0, i + 1);
        b.setInt(1, 1000 + int(i % 37));
        b.setText(2, QString::number(600000 + int(random() % 4000)));
        b.setInt(3, 1 + int(random() % 3));
        b.setText(4, chineseText(random, 2, 4));
        // One day drives three columns: the date itself, the settlement one day later, and the
        // creation time within that day. A draw of 43200 seconds adds 0.5, which is noon.
        const double day = 44000 + double(random() % 2000);
        b.setDateTime(5, DateTime(day));
        b.setDateTime(6, DateTime(day + 1));
        b.setDouble(7, double(random() % 1000000000) / 100.0);
        b.setDouble(8, double(random() % 10000000) / 10000.0);
        b.setDouble(9, double(random() % 100000000) / 100.0);
        b.setDouble(10, double(random() % 100000) / 100.0);
        b.setDouble(11, double(random() % 10000) / 100.0);
        // Rows 0, 4, 8 and so on leave the memo unset, so a quarter of the rows lack that value.
        if (i % 4 != 0)
            b.setText(12, chineseText(random, 4, 12));
        b.setInt(13, int(random() % 5));
        b.setText(14, counterparties[random() % counterparties.size()]);
        b.setDateTime(15, DateTime(day + double(random() % 86400) / 86400.0));
        b.setInt(16, 1 + int(random() % 12));
    }
    return b.build();
}

// Built at the first call and kept for the whole program. main() calls it before the benchmarks,
// or the first one to use it would carry the cost.
const RecordsetPtr &entries()
{
    static const RecordsetPtr rs = makeEntries(kXmlRows);
    return rs;
}

// Our own writer's output is the input of both XML readers, and the source of the document that
// the write floor saves.
const QByteArray &entriesXml()
{
    static const QByteArray xml = RowsetXml::write(*entries());
    return xml;
}

// ---- xml_to_recordset ---------------------------------------------------------------

void xml_to_recordset_ours(benchmark::State &state)
{
    const QByteArray &xml = entriesXml();
    for (auto _ : state) {
        RecordsetPtr rs = RowsetXml::read(xml);
        benchmark::DoNotOptimize(rs.get());
    }
}

// The floor parses the same bytes with pugixml and walks over every attribute of every row,
// without converting a value or storing a column.
void xml_to_recordset_floor(benchmark::State &state)
{
    const QByteArray &xml = entriesXml();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8);
        size_t total = 0;
        for (pugi::xml_node row : doc.document_element().child("rs:data").children()) {
            // Taking the length makes the loop read each value to its end, and the sum keeps the
            // compiler from removing the walk.
            for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute())
                total += std::strlen(a.value());
        }
        benchmark::DoNotOptimize(total);
    }
}

// ---- recordset_to_xml (no target: the write path every service answers with) ------

void recordset_to_xml_ours(benchmark::State &state)
{
    const RecordsetPtr &rs = entries();
    for (auto _ : state) {
        QByteArray xml = RowsetXml::write(*rs);
        benchmark::DoNotOptimize(xml.data());
    }
}

// Receives the serialised document piece by piece, so each call has to append.
struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
};

// The document is parsed once outside the loop, so only the saving is timed. The writer is new in
// each round, so the growth of its string counts every time.
void recordset_to_xml_floor(benchmark::State &state)
{
    pugi::xml_document doc;
    doc.load_buffer(entriesXml().constData(), size_t(entriesXml().size()), pugi::parse_default, pugi::encoding_utf8);
    for (auto _ : state) {
        StringWriter writer;
        doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.text.data());
    }
}

// ---- filter_lookup ------------------------------------------------------------------

struct LookupSet
{
    // criteria[k] and keys[k] name the same row, once as filter text for the recordset and once as
    // key for the map, which leads to the row's number.
    RecordsetPtr rs;
    std::vector<QString> criteria;
    std::vector<std::string> keys;
    std::unordered_map<std::string, int> map;
};

// Unique (vc_isin, l_sclb) pairs, as the securities list the screen filters.
LookupSet makeLookupSet(qsizetype rows)
{
    const QList<FieldDef> fields = {field("vc_isin", FieldType::Text, 12), field("l_sclb", FieldType::Integer),
                                    field("vc_name", FieldType::Text, 40), field("en_price", FieldType::Double)};
    std::mt19937 random(7);
    RecordsetBuilder b(fields);
    LookupSet set;
    // Each code occurs twice, with l_sclb 1 in the first half and 2 in the second. For 5000 rows
    // there are 2500 codes: row 0 is 600000 with 1, row 2500 is 600000 with 2. `rows` must be at
    // least 2, or the remainder below would divide by zero.
    const qsizetype codes = rows / 2;
    for (qsizetype i = 0; i < rows; ++i) {
        const QString isin = QString::number(600000 + i % codes);
        const int sclb = 1 + int(i / codes);
        b.addRow();
        b.setText(0, isin);
        b.setInt(1, sclb);
        b.setText(2, chineseText(random, 2, 4));
        b.setDouble(3, double(i) / 4);
        // The unit separator stands between the two parts, so that different pairs cannot run
        // together into the same key.
        set.map.emplace(isin.toStdString() + '\x1f' + std::to_string(sclb), int(i));
    }
    set.rs = b.build();
    for (int k = 0; k < kLookupKeys; ++k) {
        // Picks an existing row and derives its pair by the same formula as above, so every lookup
        // finds something. Rows may be drawn more than once.
        const qsizetype i = qsizetype(random() % quint32(rows));
        const QString isin = QString::number(600000 + i % codes);
        const int sclb = 1 + int(i / codes);
        set.criteria.push_back(u"vc_isin='%1' and l_sclb=%2"_s.arg(isin).arg(sclb));
        set.keys.push_back(isin.toStdString() + '\x1f' + std::to_string(sclb));
    }
    return set;
}

// A std::map keeps its elements in place when others are added, so a reference handed out for one
// size stays valid after the other set is made.
const LookupSet &lookupSet(qsizetype rows)
{
    static std::map<qsizetype, LookupSet> sets;
    auto found = sets.find(rows);
    if (found == sets.end())
        found = sets.emplace(rows, makeLookupSet(rows)).first;
    return found->second;
}

void filterCycle(benchmark::State &state, qsizetype rows)
{
    const LookupSet &set = lookupSet(rows);
    // The set is const, but the recordset behind its pointer is not. Its filter is state shared by
    // all rounds, which is why each cycle ends by clearing it.
    Recordset &rs = *set.rs;
    rs.setFilter(set.criteria[0]); // the index is built at the first filter, not in the cycle
    rs.setFilter(QString());
    size_t k = 0;
    for (auto _ : state) {
        rs.setFilter(set.criteria[k]);
        benchmark::DoNotOptimize(rs.value(3));
        // Clearing the filter is part of the timed cycle, so the figure covers setting, one read
        // and clearing.
        rs.setFilter(QString());
        k = (k + 1) % set.criteria.size();
    }
}

void filter_lookup_ours(benchmark::State &state)
{
    filterCycle(state, kFilterRows);
}

void filter_lookup_small_ours(benchmark::State &state)
{
    filterCycle(state, kFilterRowsSmall);
}

// The floor is a single hash lookup with the same pairs. Its result is used unchecked because each
// key was taken from a row that is in the map.
void filter_lookup_floor(benchmark::State &state)
{
    const LookupSet &set = lookupSet(kFilterRows);
    size_t k = 0;
    for (auto _ : state) {
        auto found = set.map.find(set.keys[k]);
        benchmark::DoNotOptimize(found->second);
        k = (k + 1) % set.keys.size();
    }
}

// ---- sort ---------------------------------------------------------------------------

const RecordsetPtr &sortSet()
{
    static const RecordsetPtr rs = [] {
        const QList<FieldDef> fields = {field("l_id", FieldType::Integer), field("vc_name", FieldType::Text, 40),
                                        field("d_date", FieldType::DateTime), field("en_amount", FieldType::Currency)};
        std::mt19937 random(11);
        // 2000 names over 100000 rows give about 50 rows to a name, so the second sort key has
        // real work to do.
        std::vector<QString> names;
        for (int i = 0; i < 2000; ++i)
            names.push_back(chineseText(random, 2, 6));
        RecordsetBuilder b(fields);
        for (qsizetype i = 0; i < kSortRows; ++i) {
            b.addRow();
            b.setInt(0, i);
            b.setText(1, names[random() % names.size()]);
            b.setDateTime(2, DateTime(44000 + double(random() % 3000)));
            b.setDouble(3, double(random() % 100000) / 100);
        }
        return b.build();
    }();
    return rs;
}

void sort_ours(benchmark::State &state)
{
    const RecordsetPtr &rs = sortSet();
    for (auto _ : state) {
        // Each round sorts a fresh clone, so the shared set keeps its order and no round starts
        // from the result of the one before.
        RecordsetPtr view = rs->clone();
        view->setSort(u"vc_name ASC, d_date ASC"_s);
        // Reading the first row through the view means that a sort put off until first access
        // would be timed as well.
        benchmark::DoNotOptimize(view->rowAt(0));
    }
}

void sort_floor(benchmark::State &state)
{
    const RecordsetPtr &rs = sortSet();
    // The name is only a view, so the text must outlive the keys; sortSet() keeps its recordset
    // until the program ends.
    struct Key
    {
        QStringView name;
        double date;
        qint64 row;
    };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < rs->recordCount(); ++i)
        keys.push_back({rs->textAt(i, 1), rs->numberAt(i, 2), i});
    std::vector<Key> work;
    for (auto _ : state) {
        // The unsorted keys are restored with the clock stopped. Without the copy, every round
        // after the first would sort data already in order.
        state.PauseTiming();
        work = keys;
        state.ResumeTiming();
        // Orders by name, then by date. The sort is stable, so rows equal in both keep their
        // original order.
        std::stable_sort(work.begin(), work.end(), [](const Key &a, const Key &b) {
            const int byName = a.name.compare(b.name);
            return byName != 0 ? byName < 0 : a.date < b.date;
        });
        benchmark::DoNotOptimize(work.data());
    }
}

// ---- reporting ----------------------------------------------------------------------

} // namespace

// The reporter keeps each median in its benchmark's own unit, so both sides of a ratio must be
// registered with the same one.
BENCHMARK(xml_to_recordset_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(xml_to_recordset_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(recordset_to_xml_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(recordset_to_xml_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(filter_lookup_ours)->Unit(benchmark::kNanosecond);
BENCHMARK(filter_lookup_small_ours)->Unit(benchmark::kNanosecond);
BENCHMARK(filter_lookup_floor)->Unit(benchmark::kNanosecond);
BENCHMARK(sort_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(sort_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Five repetitions each. This has to come before the filter is read below, since it is what
    // parses the command line.
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    // Build the data before any timing.
    entries();
    entriesXml();
    lookupSet(kFilterRows);
    lookupSet(kFilterRowsSmall);
    sortSet();

    RatioReporter reporter;
    // The rowset comparisons in a pass of their own, before the others: what those
    // allocate and free moves glibc's threshold between the heap and fresh mappings,
    // and the interleaving then leaves the two sides of a rowset comparison in
    // different allocator states (each side one of two or three times, by the order
    // drawn). A filter given on the command line runs as given.
    const std::string filter = benchmark::GetBenchmarkFilter();
    // An empty filter and "." both select everything, so either counts as none given.
    if (filter.empty() || filter == ".") {
        // Together the two patterns must cover every registered name: a benchmark with another
        // prefix would not run in a plain call. The reporter is shared, so the medians of both
        // passes are there for the ratios.
        benchmark::RunSpecifiedBenchmarks(&reporter, "^(xml_to_recordset|recordset_to_xml)_");
        benchmark::RunSpecifiedBenchmarks(&reporter, "^(filter_lookup|sort)_");
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();

    reporter.printRatio("xml_to_recordset", "xml_to_recordset_ours", "xml_to_recordset_floor");
    reporter.printRatio("filter_lookup", "filter_lookup_ours", "filter_lookup_floor");
    // Compares our own lookup at 50000 rows with that at 5000 instead of a floor.
    reporter.printRatio("filter_lookup_growth", "filter_lookup_ours", "filter_lookup_small_ours");
    reporter.printRatio("sort", "sort_ours", "sort_floor");
    reporter.printRatio("recordset_to_xml", "recordset_to_xml_ours", "recordset_to_xml_floor");
    // Both sizes are spread over the same 100000 rows, so anything stored once, such as the XML's
    // opening part, adds only a small share to each.
    std::printf("bytes_per_row recordset %.1f\n", double(entries()->storageBytes()) / double(kXmlRows));
    std::printf("bytes_per_row rowset_xml %.1f\n", double(entriesXml().size()) / double(kXmlRows));
    return reporter.failed() ? 1 : 0;
}

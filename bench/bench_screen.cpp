// The list screen against the list service for the same entries, in the same run:
// opening the screen (the plug-in's entry until the form is ready) and a date filter
// change that reloads the list, each over 100,000 entries of one book. Prints
// `ratio NAME VALUE` (our median time over the floor's).

#include "EntryCodes.h"
#include "DataSet.h"
#include "Recordset.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlToRecordSet.h"
#include "TbwvDateTimePicker.h"
#include "bwPubUtils.h"
#include "ServiceError.h"
#include "Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>

#include "BenchBook.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 100000;
constexpr int kSecurities = 200;
const QDate kAccountDate(2023, 12, 31);

using EntryFunction = QWidget *(*)(const char16_t *, int32_t, int32_t *);

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Book 1001 with every entry inside the month the screen opens on.
void prepareDatabase(const QString &file)
{
    Session s(DatabaseUrl::sqlite(file), u"bench"_s, Session::Open::Create);
    InsertBenchBook(s, kSecurities);
    s.begin();
    QSqlQuery e = s.prepare(
        u"INSERT INTO underwrite_trades (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, "
        "l_jsfs, en_je, en_fy, l_sl, vc_jyds, vc_bfzh, vc_memo, vc_creator, d_created, vc_changer, d_changed) "
        "VALUES (1001, ?, ?, ?, ?, 1, 1, ?, 3, 1, ?, ?, ?, '100001', 'B881001001', ?, bw_user(), bw_now(), "
        "bw_user(), bw_now())"_s);
    for (int i = 0; i < kEntries; ++i) {
        const QDate d = QDate(2023, 12, 1).addDays(i % 31);
        const int security = 1 + i % kSecurities;
        e.bindValue(0, d.year() * 10000 + d.month() * 100 + d.day());
        e.bindValue(1, security);
        e.bindValue(2, QString::number(600000 + security));
        e.bindValue(3, u"证券名称%1号"_s.arg(security));
        e.bindValue(4, EntryCodes::kBusinessTypes[size_t(i) % std::size(EntryCodes::kBusinessTypes)].code.number());
        e.bindValue(5, 1000.0 + i * 1.25);
        e.bindValue(6, (i % 7) * 0.5);
        e.bindValue(7, double(i % 1000 * 100));
        e.bindValue(8, i % 3 == 0 ? u"备注%1"_s.arg(i) : u""_s);
        Session::exec(e);
    }
    s.commit();
}

// The screen opens on one calendar month up to the account date.
QString listParams()
{
    return u"<Param fundid=\"1001\" ksrq=\"%1\" jsrq=\"%2\" zqnm=\"\"/>"_s.arg(
        kAccountDate.addMonths(-1).toString(u"yyyy-MM-dd"_s), kAccountDate.toString(u"yyyy-MM-dd"_s));
}

EntryFunction entry()
{
    static EntryFunction function = [] {
        const QString plugin = QDir(QCoreApplication::applicationDirPath()).filePath(u"ziVoduzuzazaDarad.so"_s);
        void *handle = dlopen(plugin.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<EntryFunction>(dlsym(handle, "UnderwriteTradeForm")) : nullptr;
    }();
    return function;
}

void list_service(benchmark::State &state)
{
    const QString params = listParams();
    for (auto _ : state) {
        QVariant result;
        QString error;
        const int n = BussinessMethod(u"UnderwriteTrade_List"_s, params, result, error);
        RecordsetPtr rs;
        XmlToRecordSet(result, rs);
        if (n != kEntries || !rs) {
            state.SkipWithError("the list did not give every entry");
            break;
        }
        benchmark::DoNotOptimize(rs);
    }
}

void open_screen(benchmark::State &state)
{
    if (!entry()) {
        state.SkipWithError(dlerror());
        return;
    }
    for (auto _ : state) {
        int32_t out = -1;
        std::unique_ptr<QWidget> form(entry()(u"", 0, &out));
        const auto *ds = form->findChild<DataSet *>();
        if (!ds || ds->recordCount() != kEntries) {
            state.SkipWithError("the screen did not list every entry");
            break;
        }
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void filter_change(benchmark::State &state)
{
    if (!entry()) {
        state.SkipWithError(dlerror());
        return;
    }
    std::unique_ptr<QWidget> form(entry()(u"", 0, nullptr));
    auto *begin = form->findChild<TbwvDateTimePicker *>(u"dtpBegin"_s);
    const auto *ds = form->findChild<DataSet *>();
    const DateTime first = begin->Date();
    bool earlier = false;
    for (auto _ : state) {
        // A day earlier and back again: the range holds the same entries either way.
        earlier = !earlier;
        begin->setDate(earlier ? first.addDays(-1) : first);
        begin->OnChange(begin);
        if (ds->recordCount() != kEntries) {
            state.SkipWithError("the reload did not list every entry");
            break;
        }
    }
}

} // namespace

BENCHMARK(list_service)->Unit(benchmark::kMillisecond);
BENCHMARK(open_screen)->Unit(benchmark::kMillisecond);
BENCHMARK(filter_change)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    const QString database = folder().filePath(u"screen.sqlite"_s);
    QString error;
    try {
        prepareDatabase(database);
    } catch (const ServiceError &e) {
        std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
        return 1;
    }
    if (!OpenGatewaySession(u"sqlite:"_s + database, u"bench"_s, &error)) {
        std::fprintf(stderr, "%s\n", error.toStdString().c_str());
        return 1;
    }
    // The account date comes from the ini file beside the executable (the plug-in
    // reads it there): move it to the data's month for this run.
    QFile ini(HostIniFileName());
    ini.open(QIODevice::WriteOnly);
    ini.write("[SysInfo]\nAccountDateStep=" + QByteArray::number(QDate::currentDate().daysTo(kAccountDate)) + "\n");
    ini.close();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CloseGatewaySession();
    ini.remove();

    reporter.printRatio("open_screen", "open_screen", "list_service");
    reporter.printRatio("filter_change", "filter_change", "list_service");
    return reporter.failed() ? 1 : 0;
}

// The list screen against the list service for the same entries, in the same run:
// opening the screen (the plug-in's entry until the form is ready) and a date filter
// change that reloads the list, each over 100,000 entries of one book. Prints
// `ratio NAME VALUE` (our median time over the floor's).
//
// Then a month of 1,000,000 entries, each part in a process of its own (the medians of
// three runs each): the list service alone (its time, the record set's bytes, the
// peak) and the screen (opening it against the service's time; showing it, a sort by
// 金额, a find of the last entry's memo, a move to the end and a copy of every row, in
// seconds; the peak before the copy). Prints `ratio open_screen_1m`, `ratio
// screen_memory_1m`: the screen's peak less that of the screen over no entry, over the
// record set's bytes (target <= 2), `peak_mib`, `bytes_per_row` and `seconds`.

#include "DataSet.h"
#include "Recordset.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "XmlToRecordSet.h"
#include "RecordsetStore.h"
#include "TColumnEh.h"
#include "TDBGridColumnsEh.h"
#include "TDBGridEh.h"
#include "TAction.h"
#include "TbwvDateTimePicker.h"
#include "bwExecModal.h"
#include "bwPubUtils.h"
#include "ServiceError.h"
#include "Session.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMap>
#include <QTemporaryDir>
#include <QWidget>

#include "BenchBook.h"
#include "PeakMemory.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 100000;
constexpr int kMillion = 1000000;
constexpr int kSecurities = 200;
// The last day of the month that holds the entries; listParams goes back one month from it, to
// 2023-11-30.
const QDate kAccountDate(2023, 12, 31);

using EntryFunction = QWidget *(*)(const char16_t *, int32_t, int32_t *);

// The static object deletes the folder, and the database in it, when the program ends.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Book 1001 with every entry inside the month the screen opens on.
void prepareDatabase(const QString &file, int entries)
{
    Session s(DatabaseUrl::sqlite(file), u"bench"_s, Session::Open::Create);
    InsertBenchBook(s, kSecurities);
    InsertBenchEntries(s, entries, kSecurities, QDate(2023, 12, 1), 31);
}

// The screen opens on one calendar month up to the account date.
QString listParams()
{
    return u"<Param fundid=\"1001\" ksrq=\"%1\" jsrq=\"%2\" zqnm=\"\"/>"_s.arg(
        kAccountDate.addMonths(-1).toString(u"yyyy-MM-dd"_s), kAccountDate.toString(u"yyyy-MM-dd"_s));
}

// Loads the plug-in beside the executable once and keeps the result, a failure included, for later
// calls. The library is not closed, so the function pointer stays usable. Null when the library or
// the symbol is not found.
EntryFunction entry()
{
    static EntryFunction function = [] {
        const QString plugin = QDir(QCoreApplication::applicationDirPath()).filePath(u"ziVoduzuzazaDarad.so"_s);
        void *handle = dlopen(plugin.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<EntryFunction>(dlsym(handle, "UnderwriteTradeForm")) : nullptr;
    }();
    return function;
}

// The floor of both ratios: asks the service for the month's list and turns the answer into a
// record set, without any widget.
void list_service(benchmark::State &state)
{
    const QString params = listParams();
    for (auto _ : state) {
        QVariant result;
        QString error;
        const int n = BussinessMethod(u"UnderwriteTrade_List"_s, params, result, error);
        RecordsetPtr rs;
        XmlToRecordSet(result, rs);
        // An incomplete list would look fast, so the count and the conversion are checked in each
        // iteration.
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
        // Counted as soon as the entry returns: the screen has to have loaded its list by then.
        if (!ds || ds->recordCount() != kEntries) {
            state.SkipWithError("the screen did not list every entry");
            break;
        }
        // Destroying the form is not part of opening it, so it is not timed.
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
    // One form serves the whole loop, so opening it is outside the time.
    std::unique_ptr<QWidget> form(entry()(u"", 0, nullptr));
    auto *begin = form->findChild<TbwvDateTimePicker *>(u"dtpBegin"_s);
    const auto *ds = form->findChild<DataSet *>();
    const DateTime first = begin->Date();
    bool earlier = false;
    for (auto _ : state) {
        // A day earlier and back again: the range holds the same entries either way.
        earlier = !earlier;
        begin->setDate(earlier ? first.addDays(-1) : first);
        // Starts the reload by calling the picker's handler directly, once the new date is in
        // place.
        begin->OnChange(begin);
        if (ds->recordCount() != kEntries) {
            state.SkipWithError("the reload did not list every entry");
            break;
        }
    }
}

// --- a million entries -------------------------------------------------------------

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Child: the list service alone over the month.
int serviceChild(const QString &database)
{
    QString error;
    if (!OpenGatewaySession(u"sqlite:"_s + database, u"bench"_s, &error))
        return 1;
    QElapsedTimer timer;
    timer.start();
    QVariant result;
    const int n = BussinessMethod(u"UnderwriteTrade_List"_s, listParams(), result, error);
    RecordsetPtr rs;
    XmlToRecordSet(result, rs);
    const double elapsed = seconds(timer);
    if (!rs || n != rs->recordCount())
        return 1;
    std::printf("rows %lld\nbytes %lld\nseconds %.3f\npeak_kib %ld\n", qint64(rs->recordCount()),
                qint64(rs->store().bytes()), elapsed, PeakResidentKib());
    return 0;
}

// Child: the screen over the month, as a user opens and uses it.
int screenChild(const QString &database)
{
    QString error;
    if (!OpenGatewaySession(u"sqlite:"_s + database, u"bench"_s, &error) || !entry())
        return 1;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> form(entry()(u"", 0, nullptr));
    const double open = seconds(timer);
    // The plug-in's own classes are not this program's: the screen is reached through
    // the framework's.
    auto *ds = form->findChild<DataSet *>();
    auto *grid = form->findChild<TDBGridEh *>();
    auto *find = form->findChild<TAction *>(u"acFind"_s);
    if (!ds || !grid || !find)
        return 1;
    const qsizetype rows = ds->recordCount();

    timer.restart();
    form->resize(1400, 800);
    form->show();
    QApplication::processEvents();
    form->grab();
    const double shown = seconds(timer);

    int amount = -1;
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        if (grid->Columns()[i]->FieldName() == u"en_je"_s)
            amount = i;
    }
    timer.restart();
    grid->OnTitleBtnClick(grid, amount, grid->Columns()[amount]);
    grid->grab();
    const double sorted = seconds(timer);

    // The last entry's memo in every column, from the first row on: the whole list is
    // looked through.
    ds->setRecNo(1);
    double found = -1;
    {
        const ScopedModalRun run([&](QDialog &dialog) {
            dialog.findChild<QLineEdit *>(u"FFindEdit"_s)->setText(u"备注%1"_s.arg(rows - 1 - (rows - 1) % 3));
            timer.restart();
            dialog.findChild<QPushButton *>(u"btnFind"_s)->click();
            grid->grab();
            found = seconds(timer);
            return int(QDialog::Rejected);
        });
        find->Update();
        find->Execute();
    }
    const bool foundLast = ds->recNo() > rows - 3;

    ds->setRecNo(1);
    grid->setFocus();
    timer.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(grid, &end);
    grid->grab();
    const double moved = seconds(timer);

    const long peak = PeakResidentKib();

    // Every row copied, after the peak of the list itself was taken.
    timer.restart();
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(grid, &all);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(grid, &copy);
    const double copied = seconds(timer);
    const qsizetype copiedLines = QGuiApplication::clipboard()->text().count(u'\n');

    std::printf("rows %lld\nopen %.3f\nshown %.3f\nsort %.3f\nfind %.3f\nfound %d\nend %.3f\nlast %d\npeak_kib "
                "%ld\ncopy %.3f\ncopied %lld\n",
                qint64(rows), open, shown, sorted, found, int(foundLast), moved, int(ds->recNo() == rows), peak,
                copied, qint64(copiedLines));
    form.reset();
    CloseGatewaySession();
    return 0;
}

// What a child printed, by name.
QMap<QString, double> childValues(const QStringList &arguments)
{
    QMap<QString, double> values;
    for (const QString &line : ChildLines(arguments)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].toDouble());
    }
    return values;
}

// The median of each value over runs of the children; empty when a run failed.
QMap<QString, double> medians(const std::vector<QMap<QString, double>> &runs)
{
    QMap<QString, double> middle;
    for (const QMap<QString, double> &run : runs) {
        if (run.isEmpty())
            return {};
    }
    for (const QString &name : runs.front().keys()) {
        std::vector<double> values;
        for (const QMap<QString, double> &run : runs)
            values.push_back(run.value(name));
        std::sort(values.begin(), values.end());
        middle.insert(name, values[values.size() / 2]);
    }
    return middle;
}

void reportMillion()
{
    const QString million = folder().filePath(u"million.sqlite"_s);
    const QString none = folder().filePath(u"none.sqlite"_s);
    try {
        prepareDatabase(million, kMillion);
        prepareDatabase(none, 0);
    } catch (const ServiceError &e) {
        std::printf("skipped screen_1m: %s\n", e.message().toStdString().c_str());
        return;
    }
    // Each child three times, in turn, as the other comparisons interleave their runs.
    std::vector<QMap<QString, double>> serviceRuns;
    std::vector<QMap<QString, double>> screenRuns;
    for (int run = 0; run < 3; ++run) {
        serviceRuns.push_back(childValues({u"service"_s, million}));
        screenRuns.push_back(childValues({u"screen"_s, million}));
    }
    const QMap<QString, double> service = medians(serviceRuns);
    const QMap<QString, double> screen = medians(screenRuns);
    const QMap<QString, double> empty = childValues({u"screen"_s, none});
    if (service.value(u"rows"_s) != kMillion || screen.value(u"rows"_s) != kMillion || empty.isEmpty()
        || screen.value(u"found"_s) != 1 || screen.value(u"last"_s) != 1
        || screen.value(u"copied"_s) != kMillion + 1) {
        std::printf("skipped screen_1m: a child did not list, find or reach every entry (service %d rows, screen %d "
                    "rows, found %d, at the end %d)\n",
                    int(service.value(u"rows"_s)), int(screen.value(u"rows"_s)), int(screen.value(u"found"_s)),
                    int(screen.value(u"last"_s)));
        return;
    }
    const double bytes = service.value(u"bytes"_s);
    const double extra = (screen.value(u"peak_kib"_s) - empty.value(u"peak_kib"_s)) * 1024.0;
    std::printf("ratio open_screen_1m %.2f\n", screen.value(u"open"_s) / service.value(u"seconds"_s));
    std::printf("ratio screen_memory_1m %.2f\n", extra / bytes);
    std::printf("bytes_per_row list_1m %.1f\n", bytes / kMillion);
    std::printf("peak_mib list_service_1m %.1f\n", service.value(u"peak_kib"_s) / 1024.0);
    std::printf("peak_mib open_screen_1m %.1f\n", screen.value(u"peak_kib"_s) / 1024.0);
    std::printf("peak_mib open_screen_none %.1f\n", empty.value(u"peak_kib"_s) / 1024.0);
    for (const char *step : {"open", "shown", "sort", "find", "end", "copy"})
        std::printf("seconds screen_1m_%s %.3f\n", step, screen.value(QString::fromLatin1(step)));
    std::printf("seconds list_service_1m %.3f\n", service.value(u"seconds"_s));
}

} // namespace

BENCHMARK(list_service)->Unit(benchmark::kMillisecond);
BENCHMARK(open_screen)->Unit(benchmark::kMillisecond);
BENCHMARK(filter_change)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (IsPeakChild(argc, argv, 4)) {
        const QString part = QString::fromLocal8Bit(argv[2]);
        const QString database = QString::fromLocal8Bit(argv[3]);
        return part == u"service"_s ? serviceChild(database) : screenChild(database);
    }
    if (!InitializeComparisons(argc, argv, 5))
        return 1;

    const QString database = folder().filePath(u"screen.sqlite"_s);
    QString error;
    try {
        prepareDatabase(database, kEntries);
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

    reporter.printRatio("open_screen", "open_screen", "list_service");
    reporter.printRatio("filter_change", "filter_change", "list_service");
    // The children read the same ini file for the account date.
    reportMillion();
    ini.remove();
    return reporter.failed() ? 1 : 0;
}

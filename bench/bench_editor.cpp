// Opening the entry editor on an existing entry of the demo database (3,000
// securities), until the dialog is ready to show, against the floor of the same
// work: loading those securities into a value combo box alone. Prints
// `ratio open_editor VALUE` (our median time over the floor's).

#include "EntryCodes.h"
#include "BussinessMethod.h"
#include "GatewaySession.h"
#include "TbwComboBoxValue.h"
#include "bwExecModal.h"
#include "bwPubUtils.h"
#include "ziVoduzuzazaDaradEditForm.h"
#include "DemoData.h"
#include "ServiceError.h"
#include "Session.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

int g_entry = 0;

void stock_combo(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto combo = std::make_unique<TbwComboBoxValue>();
        QStringList values;
        QStringList items;
        LoadStockList(QString(), QString(), &values, &items);
        combo->setItems(items);
        combo->setValues(values);
        combo->setReserveValues(values);
        combo->setReserveItems(items);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (combo->Count() != 3000) {
            state.SkipWithError("the combo did not get every security");
            break;
        }
    }
}

void open_editor(benchmark::State &state)
{
    Clock::time_point ready;
    bool loaded = false;
    ScopedModalRun run([&](QDialog &dialog) {
        ready = Clock::now();
        const auto &editor = static_cast<TUnderwriteTradeEditForm &>(dialog);
        loaded = editor.ID() == QVariant(g_entry) && editor.edtZqmc->text().size() > 0;
        return int(QDialog::Rejected);
    });
    for (auto _ : state) {
        loaded = false;
        const auto start = Clock::now();
        EditUnderwriteTrade(g_entry);
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        if (!loaded) {
            state.SkipWithError("the editor did not load the entry");
            break;
        }
    }
}

} // namespace

BENCHMARK(stock_combo)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(open_editor)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, 9))
        return 1;

    QTemporaryDir dir;
    const QString url = u"sqlite:"_s + dir.filePath(u"editor.sqlite"_s);
    QString error;
    if (!OpenGatewaySession(url, u"admin"_s, &error, GatewayOpen::Create)) {
        std::fprintf(stderr, "%s\n", error.toStdString().c_str());
        return 1;
    }
    try {
        DemoData::load(*CurrentGatewaySession(), u"admin"_s);
        // An entry of the first business type, which shows every band.
        QSqlQuery q = CurrentGatewaySession()->prepare(
            u"SELECT MIN(L_ID) FROM underwrite_trades WHERE l_ztbh = 1001 AND l_ywlb = "_s
            + EntryCodes::kBusinessTypes[0].code.text);
        Session::exec(q);
        g_entry = q.next() ? q.value(0).toInt() : 0;
    } catch (const ServiceError &e) {
        std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CloseGatewaySession();

    reporter.printRatio("open_editor", "open_editor", "stock_combo");
    return reporter.failed() ? 1 : 0;
}

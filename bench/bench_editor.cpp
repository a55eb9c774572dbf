// Opening the entry editor from the list screen on an existing entry, until the dialog
// is ready to show, with a market of 60,000 securities against the demo's 3,000: the
// screen shares its securities with the editor, so the size of the market should not
// show. Prints `ratio open_editor_60000_vs_3000 VALUE` (the median time with 60,000
// over that with 3,000). Target: <= 1.2.

#include "EntryCodes.h"
#include "GatewaySession.h"
#include "StockChoices.h"
#include "TbwComboBoxValue.h"
#include "bwExecModal.h"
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

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

struct Market
{
    QString url;
    int entry = 0;
};

Market g_small;
Market g_large;

// The demo database, with `securities` securities in all.
Market makeMarket(const QString &file, int securities)
{
    Market market{u"sqlite:"_s + file, 0};
    QString error;
    if (!OpenGatewaySession(market.url, u"admin"_s, &error, GatewayOpen::Create))
        throw ServiceError(error);
    Session &session = *CurrentGatewaySession();
    DemoData::load(session, u"admin"_s);
    session.execDirect(
        u"INSERT INTO securities (l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_zqlb, vc_isin, vc_creator, d_created, "
        "vc_changer, d_changed) WITH RECURSIVE n(i) AS (SELECT (SELECT COUNT(*) FROM securities) + 1 "
        "UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT (SELECT MAX(l_zqnm) FROM securities) + i, "
        "printf('%06d', 100000 + i), '市场证券' || i, 1 + i % 2, 1, printf('%06d', 100000 + i), 'admin', "
        "'2023-01-01 00:00:00', 'admin', '2023-01-01 00:00:00' FROM n WHERE i <= %1"_s.arg(securities));
    // An entry of the first business type, which shows every band.
    QSqlQuery q = session.prepare(u"SELECT MIN(L_ID) FROM underwrite_trades WHERE l_ztbh = 1001 AND l_ywlb = "_s
                                  + EntryCodes::kBusinessTypes[0].code.text);
    Session::exec(q);
    market.entry = q.next() ? q.value(0).toInt() : 0;
    CloseGatewaySession();
    return market;
}

// Opens the editor on the market's entry as the screen does, its securities loaded
// by the screen before.
void openEditor(benchmark::State &state, const Market &market, int securities)
{
    QString error;
    if (!OpenGatewaySession(market.url, u"admin"_s, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    StockChoices screen;
    if (screen.current().keys.size() != securities) {
        state.SkipWithError("the screen did not load every security");
        CloseGatewaySession();
        return;
    }
    Clock::time_point ready;
    bool loaded = false;
    ScopedModalRun run([&](QDialog &dialog) {
        ready = Clock::now();
        const auto &editor = static_cast<TUnderwriteTradeEditForm &>(dialog);
        loaded = editor.ID() == QVariant(market.entry) && editor.edtZqmc->text().size() > 0
                 && editor.cbZqdm->Count() == securities;
        return int(QDialog::Rejected);
    });
    for (auto _ : state) {
        loaded = false;
        const auto start = Clock::now();
        EditUnderwriteTrade(market.entry, &screen);
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        if (!loaded) {
            state.SkipWithError("the editor did not load the entry");
            break;
        }
    }
    CloseGatewaySession();
}

void open_editor_3000(benchmark::State &state)
{
    openEditor(state, g_small, 3000);
}

void open_editor_60000(benchmark::State &state)
{
    openEditor(state, g_large, 60000);
}

} // namespace

BENCHMARK(open_editor_3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(open_editor_60000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, 9))
        return 1;

    QTemporaryDir dir;
    try {
        g_small = makeMarket(dir.filePath(u"small.sqlite"_s), 3000);
        g_large = makeMarket(dir.filePath(u"large.sqlite"_s), 60000);
    } catch (const ServiceError &e) {
        std::fprintf(stderr, "%s\n", e.message().toStdString().c_str());
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.printRatio("open_editor_60000_vs_3000", "open_editor_60000", "open_editor_3000");
    return reporter.failed() ? 1 : 0;
}

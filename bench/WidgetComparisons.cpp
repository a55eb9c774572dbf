/*
 * Runs a program's widget benchmarks from start to exit code, keeping the application object alive
 * around everything that touches a widget.
 */
#include "WidgetComparisons.h"

#include "RatioReporter.h"

#include <QApplication>

int RunWidgetComparisons(int argc, char **argv, int repetitions, const std::function<void()> &prepare,
                         const std::function<void()> &release, std::initializer_list<Ratio> ratios)
{
    // Set before the application is constructed, because that is when Qt chooses its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes Qt's own options out of argc and argv, so the benchmark library does not
    // reject them as unknown.
    QApplication app(argc, argv);
    if (!InitializeComparisons(argc, argv, repetitions))
        return 1;

    prepare();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    release();

    for (const Ratio &ratio : ratios)
        reporter.printRatio(ratio.name, ratio.ours, ratio.floor);
    return reporter.failed() ? 1 : 0;
}

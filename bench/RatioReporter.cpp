/*
 * Collects the medians while the normal console output goes on, and turns pairs of them into ratio
 * lines after the run. InitializeComparisons has to come first, since it asks for the repetitions
 * from which the library computes the median aggregates that ReportRuns picks up.
 */
#include "RatioReporter.h"

#include <cstdio>

RatioReporter::RatioReporter()
    : ConsoleReporter(OO_None)
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // The key is the bare function name, without suffixes such as "/manual_time". Variants of
        // one function with different arguments would therefore overwrite each other.
        if (run.error_occurred)
            m_failed = true;
        else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
}

double RatioReporter::median(const std::string &benchmark) const
{
    const auto it = m_medians.find(benchmark);
    // 0 stands for a benchmark without a median; printRatio tests for it, which also rules out a
    // division by zero.
    return it == m_medians.end() ? 0 : it->second;
}

void RatioReporter::printRatio(const char *name, const char *ours, const char *floor) const
{
    const double a = median(ours);
    const double b = median(floor);
    if (a > 0 && b > 0)
        std::printf("ratio %s %.2f\n", name, a / b);
}

bool InitializeComparisons(int argc, char **argv, int repetitions)
{
    std::string count = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args{argv[0], count.data(), aggregates.data(), interleave.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int size = int(args.size());
    benchmark::Initialize(&size, args.data());
    return !benchmark::ReportUnrecognizedArguments(size, args.data());
}

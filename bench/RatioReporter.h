#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Keeps the median real time of every benchmark while the console shows them, and
// prints the comparisons from them.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    // Prints `ratio NAME VALUE`: the median of `ours` over that of `floor`. Nothing when
    // either did not run.
    void printRatio(const char *name, const char *ours, const char *floor) const;
    double median(const std::string &benchmark) const;
    bool failed() const { return m_failed; }

private:
    std::map<std::string, double> m_medians;
    bool m_failed = false;
};

// Reads the command line for comparisons: `repetitions` runs of every benchmark,
// interleaved so that both sides of a ratio see the same load, only their aggregates
// reported. Arguments given on the command line come later and win. False when one is
// not understood.
bool InitializeComparisons(int argc, char **argv, int repetitions);

#pragma once

#include <functional>
#include <initializer_list>

// One `ratio NAME VALUE` line: the median of `ours` over that of `floor`.
struct Ratio
{
    const char *name;
    const char *ours;
    const char *floor;
};

// The main of a program that compares work on widgets: the application on the offscreen
// platform unless QT_QPA_PLATFORM names another, `repetitions` interleaved runs of every
// benchmark, then the ratios. `prepare` builds the widgets the benchmarks share before
// any timing; `release` drops them before the application object goes.
int RunWidgetComparisons(int argc, char **argv, int repetitions, const std::function<void()> &prepare,
                         const std::function<void()> &release, std::initializer_list<Ratio> ratios);

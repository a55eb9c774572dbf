#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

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

// The widgets of type `Widgets` that a program's benchmarks share: made on first use,
// dropped by release() (RunWidgetComparisons' `release`, before the application goes).
template <typename Widgets>
class SharedWidgets
{
public:
    static Widgets &get()
    {
        if (!held())
            held() = std::make_unique<Widgets>();
        return *held();
    }
    static void release() { held().reset(); }

private:
    static std::unique_ptr<Widgets> &held()
    {
        static std::unique_ptr<Widgets> widgets;
        return widgets;
    }
};

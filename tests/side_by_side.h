// Two timings taken side by side in every iteration of a benchmark (the thing measured and
// its yardstick), so that a busy machine slows both alike. Reported as the medians of both,
// their ratio of medians and ratio of minimums, beside the goal for the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// The middle value of the timings (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t half = v.size() / 2;
    return v.size() % 2 ? v[half] : (v[half - 1] + v[half]) / 2;
}

class SideBySide {
public:
    using Clock = std::chrono::steady_clock;

    // Times one call of f in microseconds.
    template <typename F> static double Time(F&& f)
    {
        const auto t0 = Clock::now();
        f();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    void Add(double measured, double yardstick)
    {
        measured_.push_back(measured);
        yardstick_.push_back(yardstick);
    }
    // Counters: <measured>_us, <yardstick>_us (medians), ratio (of the medians), ratio_min (of
    // the minimums) and goal (0: none).
    void Report(benchmark::State& state, const std::string& measured, const std::string& yardstick, double goal)
    {
        if (measured_.empty())
            return;
        const double m = ::Median(measured_), y = ::Median(yardstick_);
        const double mMin = *std::min_element(measured_.begin(), measured_.end());
        const double yMin = *std::min_element(yardstick_.begin(), yardstick_.end());
        state.counters[measured + "_us"] = m;
        state.counters[yardstick + "_us"] = y;
        state.counters["ratio"] = y > 0 ? m / y : 0;
        state.counters["ratio_min"] = yMin > 0 ? mMin / yMin : 0;
        if (goal > 0)
            state.counters["goal"] = goal;
    }

private:
    std::vector<double> measured_, yardstick_;
};

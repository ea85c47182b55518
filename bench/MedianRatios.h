// Benchmarks that judge a cost against a baseline measured in the same run: every benchmark
// runs as repetitions, the console shows the usual table, and afterwards each ratio of two
// medians is printed beside its goal. The machine is shared and noisy, so only such ratios
// mean anything; the absolute times are for reading, not for comparing across runs.
#ifndef KESTREL_BENCH_MEDIANRATIOS_H
#define KESTREL_BENCH_MEDIANRATIOS_H

#include "ConsoleColour.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

/// Keeps the median real time of every benchmark run with repetitions.
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    /// Colours the table as the command line says (ConsoleOptions).
    MedianCollector(int argc, char** argv) : ConsoleReporter(ConsoleOptions(argc, argv)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name + Suffix(run.run_name.args)] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    /// The median of the benchmark registered as `name` (with any "/argument" suffix), or a
    /// negative value when it did not run (filtered out, say).
    double Median(const std::string& name) const
    {
        const auto found = m_medians.find(name);
        return found == m_medians.end() ? -1.0 : found->second;
    }

private:
    static std::string Suffix(const std::string& args) { return args.empty() ? "" : "/" + args; }

    std::map<std::string, double> m_medians;
};

struct RatioGoal
{
    const char* measure;
    const char* measured; ///< benchmark name
    const char* baseline; ///< benchmark name
    double goal;          ///< the ratio must not exceed this
};

/// Prints "measure: ratio (goal <= g) met|NOT MET" for every goal whose two benchmarks ran.
inline void PrintRatios(const MedianCollector& medians, const std::vector<RatioGoal>& goals)
{
    std::printf("\nRatios of medians, same run:\n");
    for (const RatioGoal& goal : goals)
    {
        const double measured = medians.Median(goal.measured);
        const double baseline = medians.Median(goal.baseline);
        if (measured < 0 || baseline <= 0)
            continue;
        const double ratio = measured / baseline;
        std::printf("  %-62s %6.2f   (goal <= %.1f) %s\n", goal.measure, ratio, goal.goal,
                    ratio <= goal.goal ? "met" : "NOT MET");
    }
    std::fflush(stdout);
}

/// Prints, for every goal whose two benchmarks ran, the measured median over `scale` times the
/// baseline's: the cost per item of a run over `scale` times as many items against the
/// smaller run's. A goal of 0 is shown without a verdict.
inline void PrintPerNodeRatios(const MedianCollector& medians, double scale,
                               const std::vector<RatioGoal>& goals)
{
    std::printf("\nCost per node, %.0f times the nodes / the smaller run, same run:\n", scale);
    for (const RatioGoal& goal : goals)
    {
        const double measured = medians.Median(goal.measured);
        const double baseline = medians.Median(goal.baseline);
        if (measured < 0 || baseline <= 0)
            continue;
        const double ratio = measured / (scale * baseline);
        if (goal.goal > 0)
            std::printf("  %-62s %6.2f   (goal <= %.2f) %s\n", goal.measure, ratio, goal.goal,
                        ratio <= goal.goal ? "met" : "NOT MET");
        else
            std::printf("  %-62s %6.2f\n", goal.measure, ratio);
    }
    std::fflush(stdout);
}

/// Runs the benchmarks selected on the command line, each as `repetitions` interleaved
/// repetitions unless the command line says otherwise, and returns what they measured.
inline bool RunWithMedians(int& argc, char** argv, MedianCollector& medians, int repetitions)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitionsFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string aggregatesFlag = "--benchmark_report_aggregates_only=true";
    // Repetitions of different benchmarks take turns, so that a measure and its baseline meet
    // the same load on a shared machine.
    std::string interleavingFlag = "--benchmark_enable_random_interleaving=true";
    bool hasRepetitions = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0)
            hasRepetitions = true;
    if (!hasRepetitions)
    {
        args.push_back(repetitionsFlag.data());
        args.push_back(aggregatesFlag.data());
        args.push_back(interleavingFlag.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&medians);
    benchmark::Shutdown();
    return true;
}

#endif

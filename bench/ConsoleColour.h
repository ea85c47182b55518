// The console table of the benchmarks that bring a reporter of their own: Google Benchmark's
// ConsoleReporter colours its output unless told otherwise, where its default reporter colours
// only a terminal. This chooses as the default reporter does, so that output redirected to a
// file carries no escape codes.
#ifndef KESTREL_BENCH_CONSOLECOLOUR_H
#define KESTREL_BENCH_CONSOLECOLOUR_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>

/// The options for a ConsoleReporter: tabular, coloured as --benchmark_color=auto|yes|no says
/// (auto, the default: when standard output is a terminal). Read `argv` before
/// benchmark::Initialize, which removes the flags it knows.
inline benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv)
{
    std::string colour = "auto";
    const std::string flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(flag, 0) == 0)
            colour = std::string(argv[i]).substr(flag.size());
    const bool coloured = colour == "auto" ? isatty(STDOUT_FILENO) != 0
                                           : colour != "no" && colour != "false" && colour != "0";
    return coloured ? benchmark::ConsoleReporter::OO_ColorTabular
                    : benchmark::ConsoleReporter::OO_Tabular;
}

#endif

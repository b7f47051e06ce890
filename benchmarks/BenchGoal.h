// What every benchmark program reports with, Qt Core alone: medians and the goal lines scripts/bench.sh
// gathers. A program that links no widget layer (the store's) includes this instead of BenchmarkSupport.h.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench
{

// The median of values, 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The running program's file name.
inline QByteArray ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
}

// Prints one goal line, "goal | <program> | <measure> | <figure> | <goal> | met" or "... | NOT MET",
// which scripts/bench.sh gathers into its table; returns met.
inline bool ReportGoal(const char *measure, double figure, int decimals, const char *goal, bool met)
{
    std::fflush(stdout);
    std::printf("goal | %s | %s | %.*f | %s | %s\n", ProgramName().constData(), measure, decimals, figure,
                goal, met ? "met" : "NOT MET");
    std::fflush(stdout);
    return met;
}

} // namespace bench

// What the benchmark programs share: the offscreen application around a run, widgets shown and laid
// out before they are measured, and medians of repetitions.
#pragma once

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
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

// Lets pending layouts, paints and posted events happen.
inline void Settle()
{
    QCoreApplication::processEvents();
}

// Shows widget offscreen at the given size and lets it lay itself out.
inline void ShowLaidOut(QWidget &widget, int width, int height)
{
    widget.resize(width, height);
    widget.show();
    Settle();
}

// The offscreen application of one program: made first, it outlives every benchmark run.
class OffscreenApp
{
public:
    OffscreenApp(int &argc, char **argv) : m_argc(argc), m_argv(argv), m_app(platformSet(argc), argv) {}
    // Runs the benchmarks the command line selects, reported by reporter when given.
    void RunBenchmarks(benchmark::BenchmarkReporter *reporter = nullptr)
    {
        benchmark::Initialize(&m_argc, m_argv);
        benchmark::RunSpecifiedBenchmarks(reporter);
        benchmark::Shutdown();
    }

private:
    static int &platformSet(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    int &m_argc;
    char **m_argv;
    QApplication m_app;
};

} // namespace bench

// The main of a program that only runs its benchmarks.
#define SORVATH_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        bench::OffscreenApp app(argc, argv);                                                                 \
        app.RunBenchmarks();                                                                                 \
        return 0;                                                                                            \
    }

// What the benchmark programs share: the offscreen application around a run, fixtures that end
// before it, widgets shown and laid out before they are measured, and medians of repetitions.
#pragma once

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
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

// The offscreen application of one program: made first, it outlives every benchmark run and every
// fixture. A Qt warning printed before Finish fails the program.
class OffscreenApp
{
public:
    OffscreenApp(int &argc, char **argv) : m_argc(argc), m_argv(argv), m_app(platformSet(argc), argv)
    {
        s_instance = this;
        s_previous = qInstallMessageHandler(&countWarning);
    }
    ~OffscreenApp()
    {
        release();
        qInstallMessageHandler(s_previous);
        s_instance = nullptr;
    }
    OffscreenApp(const OffscreenApp &) = delete;
    OffscreenApp &operator=(const OffscreenApp &) = delete;

    static OffscreenApp &Instance() { return *s_instance; }

    // Runs the benchmarks the command line selects, reported by reporter when given.
    void RunBenchmarks(benchmark::BenchmarkReporter *reporter = nullptr)
    {
        benchmark::Initialize(&m_argc, m_argv);
        benchmark::RunSpecifiedBenchmarks(reporter);
        benchmark::Shutdown();
    }
    // Runs release when the fixtures end, the last kept first, while the application still runs.
    void Keep(std::function<void()> release) { m_releases.push_back(std::move(release)); }
    // Ends the fixtures; result, or 1 when Qt warned during the program.
    int Finish(int result = 0)
    {
        release();
        const int warnings = s_warnings.load();
        if (warnings > 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "FAILED: Qt printed %d warning(s)\n", warnings);
            return 1;
        }
        return result;
    }

private:
    static int &platformSet(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    void release()
    {
        while (!m_releases.empty()) {
            auto last = std::move(m_releases.back());
            m_releases.pop_back();
            last();
        }
        QCoreApplication::processEvents(); // objects deleted later go now
    }
    static void countWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The offscreen platform says so of every window it shows.
        const bool platformNote =
            message == QLatin1String("This plugin does not support propagateSizeHints()");
        if (type != QtDebugMsg && type != QtInfoMsg && !platformNote)
            ++s_warnings;
        if (s_previous)
            s_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    static inline OffscreenApp *s_instance = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::atomic<int> s_warnings{0};
    int &m_argc;
    char **m_argv;
    QApplication m_app;
    std::vector<std::function<void()>> m_releases;
};

// The program's one T, made on first use, after the application, and ended before it.
template <class T> T &AppFixture()
{
    static T *made = nullptr;
    if (!made) {
        auto owned = std::make_shared<T>();
        made = owned.get();
        OffscreenApp::Instance().Keep([owned]() mutable {
            owned.reset();
            made = nullptr;
        });
    }
    return *made;
}

} // namespace bench

// The main of a program that only runs its benchmarks.
#define SORVATH_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        bench::OffscreenApp app(argc, argv);                                                                 \
        app.RunBenchmarks();                                                                                 \
        return app.Finish();                                                                                 \
    }

// What the benchmark programs share: the offscreen application around a run, fixtures that end
// before it, widgets shown and laid out before they are measured, and medians of repetitions.
#pragma once

#include "BenchGoal.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace bench
{

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"), -1 when unknown.
inline qint64 StatusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts the peak resident set ("VmHWM") over from the present one; false when it cannot.
inline bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// This thread's processor time in seconds: time given to other programs is not counted.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// While it lives, freed memory stays in the heap and large blocks are taken from it, so that a timed
// run reuses the pages an earlier run faulted in: on a virtual machine a fresh page costs about 13 us,
// varying with the host, which more than doubled the expand at 1,000,000 nodes. glibc's defaults after
// it (its own raising of them stays off).
class HeapKept
{
public:
    HeapKept() : m_kept(mallopt(M_MMAP_THRESHOLD, kBytes) == 1 && mallopt(M_TRIM_THRESHOLD, kBytes) == 1) {}
    ~HeapKept()
    {
        mallopt(M_MMAP_THRESHOLD, kDefault);
        mallopt(M_TRIM_THRESHOLD, kDefault);
        malloc_trim(0);
    }
    HeapKept(const HeapKept &) = delete;
    HeapKept &operator=(const HeapKept &) = delete;
    bool kept() const { return m_kept; }

private:
    static constexpr int kBytes = 1 << 30, kDefault = 128 * 1024;
    bool m_kept;
};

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

    // Runs the benchmarks the command line selects, reported by reporter when given; without one, a
    // run that stopped with an error fails the program at Finish.
    void RunBenchmarks(benchmark::BenchmarkReporter *reporter = nullptr)
    {
        benchmark::Initialize(&m_argc, m_argv);
        ErrorCountingReporter own;
        benchmark::RunSpecifiedBenchmarks(reporter ? reporter : &own);
        benchmark::Shutdown();
        m_runErrors += own.errors;
    }
    // Runs release when the fixtures end, the last kept first, while the application still runs.
    void Keep(std::function<void()> release) { m_releases.push_back(std::move(release)); }
    // Ends the fixtures; result, or 1 when Qt warned during the program.
    // Prints the goal line of the program's checks: its own (result) and Qt's silence.
    int Finish(int result = 0)
    {
        release();
        const int warnings = s_warnings.load();
        if (warnings > 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "FAILED: Qt printed %d warning(s)\n", warnings);
        }
        if (m_runErrors > 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "FAILED: %d run(s) stopped with an error\n", m_runErrors);
        }
        const bool passed = result == 0 && warnings == 0 && m_runErrors == 0;
        ReportGoal("checks failed (counts, results, goals, Qt warnings)", passed ? 0 : 1, 0, "0", passed);
        return passed ? 0 : 1;
    }

private:
    class ErrorCountingReporter : public benchmark::ConsoleReporter
    {
    public:
        int errors = 0;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs)
                errors += run.error_occurred ? 1 : 0;
            ConsoleReporter::ReportRuns(runs);
        }
    };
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
    int m_runErrors = 0;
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

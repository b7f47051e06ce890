// The profile editor's OK over a profile file of 1,000 profiles, one of them changed: it reads the file
// again under its lock and writes the changed line into it, beside a plain QSaveFile write of the same
// bytes in the same folder, in turns within each repetition. Goal: the OK within 20 times the plain
// write.
#include "BenchmarkSupport.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>

#include "app/ProEdit2.h"
#include "app/startup/ProfileFiles.h"
#include "core/QelApplicationForm.h"
#include "platform/window/DialogScript.h"

namespace
{

constexpr int ProfileCount = 1000;

// Keys are padded to four digits, so i = 7 gives Profile0007. The comment line and the second
// section surround the profiles with content that is not a profile.
QByteArray profileFile()
{
    QByteArray text = "; profiles kept by hand\r\n[Server_Settings]\r\n";
    for (int i = 0; i < ProfileCount; ++i)
        text += QStringLiteral("Profile%1=server%1.example.org,https,VARKONQVN71,report%1,NT,talmora%1\r\n")
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    return text + "\r\n[someone]\r\nNAME=someone\r\nMOSTRECENT=Profile0001\r\n";
}

// A file that cannot be opened reads as empty, the same as an empty one.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a short write
// returns false and leaves the old file as it was.
bool plainWrite(const QString &name, const QByteArray &data)
{
    QSaveFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// Times are in milliseconds, and equal indexes in both lists belong to the same repetition.
struct Figures {
    std::vector<double> plain, ok;
    int problems = 0;
};

Figures measure(int repetitions)
{
    Figures out;
    QTemporaryDir dir;
    AppFormX.DataDir = dir.path() + u'/';
    AppFormX.SettingsDir = AppFormX.DataDir;
    const QByteArray text = profileFile();
    const QString plainName = dir.filePath(QStringLiteral("plain.qld"));
    if (!plainWrite(ProfileFileName(), text))
        ++out.problems;
    TDialogScript script; // a message would be a failed OK
    TProfileConfig editor;
    editor.FormShow();
    if (editor.RowCount() != ProfileCount)
        ++out.problems;
    for (int rep = 0; rep < repetitions; ++rep) {
        // Read afresh in each repetition, since the previous OK changed the file, and before the
        // timer starts, so the plain write covers the write alone.
        const QByteArray before = readAll(ProfileFileName());
        QElapsedTimer timer;
        timer.start();
        if (!plainWrite(plainName, before))
            ++out.problems;
        out.plain.push_back(double(timer.nsecsElapsed()) / 1e6);

        const QString application = QStringLiteral("APP%1").arg(rep);
        // Each repetition sets a text not used before, so there is a change to save. Repetition 3
        // puts APP3 in row 3, which the check below looks up under Profile0003; rows must
        // therefore follow the file's order.
        editor.SetCell(rep % ProfileCount, TProfileConfig::colApplicationNameIndex, application);
        // Restarted after the cell is set, so that only the OK is timed.
        timer.restart();
        editor.cmdOKClick();
        out.ok.push_back(double(timer.nsecsElapsed()) / 1e6);
        // One line changed, every other byte as it was.
        const TProfileFile after(ProfileFileName());
        const QString key = QStringLiteral("Profile%1").arg(rep % ProfileCount, 4, 10, QLatin1Char('0'));
        if (!after.Ini()
                 .ReadString(QString::fromUtf16(ServerSettingsSection), key, QString())
                 .contains(application) ||
            after.ProfileNames().size() != ProfileCount ||
            readAll(ProfileFileName()).count('\n') != before.count('\n'))
            ++out.problems;
    }
    out.problems += int(script.Shown().size());
    // The folders are program-wide and would otherwise still name the temporary directory, which
    // is deleted on return.
    AppFormX.DataDir.clear();
    AppFormX.SettingsDir.clear();
    return out;
}

void BM_ProfileEditorOkWith1000Profiles(benchmark::State &state)
{
    for (auto _ : state) {
        const Figures f = measure(1);
        // The benchmark library takes seconds, so 5 ms is passed as 0.005; building the file and
        // the editor stays out of the reported time.
        state.SetIterationTime(f.ok.front() / 1e3);
        state.counters["plain_ms"] = f.plain.front();
    }
}

BENCHMARK(BM_ProfileEditorOkWith1000Profiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::OffscreenApp app(argc, argv);
    app.RunBenchmarks();
    // A separate run of 15 repetitions supplies the medians and the problem count behind the
    // result; the benchmark's own figures do not enter it.
    const Figures f = measure(15);
    const double plain = bench::Median(f.plain), ok = bench::Median(f.ok);
    std::printf("plain QSaveFile write: %.3f ms, profile editor OK: %.3f ms (medians of %zu, load %s)\n",
                plain, ok, f.ok.size(),
                qPrintable(QString::fromLatin1(readAll(QStringLiteral("/proc/loadavg")).trimmed())));
    const double ratio = plain > 0 ? ok / plain : 0;
    bench::ReportGoal("profile editor OK, 1,000 profiles / plain write of the same bytes", ratio, 2, "<= 20",
                      ratio <= 20);
    return app.Finish(f.problems == 0 ? 0 : 1);
}

// The one way the program replaces a file, under every fault of the disk and of the file: each way of
// writing fails with the cause, leaves the earlier file and its folder byte for byte, and a save that
// goes through leaves nothing beside the file.
#include "platform/base/SafeFileSave.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace
{

using testsupport::TWriteFault;

const QByteArray earlier = "earlier file\r\n";

QByteArray later()
{
    QByteArray out;
    for (int i = 0; out.size() < 3 * testsupport::WriteFaultRoom; ++i)
        out += "line " + QByteArray::number(i) + " of the later file\r\n";
    return out;
}

// A way of writing: the message of its failure, empty when it reported none.
struct Way {
    const char *name;
    std::function<QString(const QString &file, const QByteArray &data)> save;
};

const Way ways[] = {
    {"whole", [](const QString &file, const QByteArray &data) { return SaveFileSafely(file, data); }},
    {"one stream write past the room",
     [](const QString &file, const QByteArray &data) {
         TSafeFileSave save(file);
         if (!save.Open())
             return save.Error();
         if (save.Device().write(data) != data.size())
             return save.Device().errorString();
         return save.Commit() ? QString() : save.Error();
     }},
    {"small stream writes, results not looked at",
     [](const QString &file, const QByteArray &data) {
         TSafeFileSave save(file);
         if (!save.Open())
             return save.Error();
         for (qsizetype at = 0; at < data.size(); at += 100)
             save.Device().write(data.mid(at, 100)); // as a writer that trusts its device does
         return save.Commit() ? QString() : save.Error();
     }},
};

} // namespace

TEST(SafeFileSave, EveryWayFailsWithItsCauseAndKeepsTheEarlierFile)
{
    for (const Way &way : ways)
        for (const TWriteFault fault : testsupport::AllWriteFaults) {
            SCOPED_TRACE(std::string(way.name) + ", " + testsupport::WriteFaultName(fault));
            QString target;
            const auto run = testsupport::RunUnderWriteFault(
                fault,
                [&](const QString &dir) {
                    target = dir + "/kept.ini";
                    QFile f(target);
                    if (f.open(QIODevice::WriteOnly))
                        f.write(earlier);
                    QFile neighbour(dir + "/neighbour.ini");
                    if (neighbour.open(QIODevice::WriteOnly))
                        neighbour.write("neighbour\r\n");
                    return target;
                },
                [&](const QString &) -> QString {
                    const QString message = way.save(target, later());
                    for (const QString &cause : testsupport::WriteFaultCauses(fault))
                        if (message.contains(cause))
                            return message.contains("kept.ini")
                                       ? QString()
                                       : "the message does not name the file: " + message;
                    return "the message does not name the cause: [" + message + "]";
                });
            if (run.skipped) {
                std::cout << "skipped: " << run.report.toStdString() << "\n";
                continue;
            }
            EXPECT_TRUE(run.report.isEmpty()) << run.report.toStdString();
        }
}

TEST(SafeFileSave, ASaveThatGoesThroughReplacesTheFileAndLeavesNothingBesideIt)
{
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::ScratchDir dir;
        dir.write("kept.ini", earlier);
        EXPECT_EQ(way.save(dir.file("kept.ini"), later()), "");
        EXPECT_EQ(dir.read("kept.ini"), later());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"kept.ini"});
        // An empty file is a file too.
        EXPECT_EQ(way.save(dir.file("kept.ini"), QByteArray()), "");
        EXPECT_EQ(QFile(dir.file("kept.ini")).size(), 0);
    }
}

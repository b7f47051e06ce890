// Imports untrusted bytes as a layout package into a tree list's named layouts inside a sandbox (a
// data folder with a canary file beside it and a private TMPDIR), as the fuzzer and the seed-corpus
// test do, and reports what the import changed.
#pragma once

#include <QByteArray>
#include <QStringList>

struct QvlImportOutcome {
    bool opened = false;          // the package was unpacked and its manifest accepted
    bool listsUnchanged = true;   // both list files byte for byte as before
    bool layoutsUnchanged = true; // every file of the data folder as before
    bool canaryUntouched = true;
    bool tempEmpty = true;   // nothing left in the watched TMPDIR
    QStringList messages;    // the texts of the dialogs shown
    QStringList globalNames; // the names of the global list afterwards
};

// The answers given to confirmations, in turn ("Yes" or "No").
QvlImportOutcome ImportUntrustedPackage(const QByteArray &bytes,
                                        const QStringList &answers = {QStringLiteral("Yes"),
                                                                      QStringLiteral("No")});

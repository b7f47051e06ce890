// Reads untrusted bytes as the "Filter" value of a layout file into a tree list, as the fuzzer and
// the seed-corpus test do, and checks the reader's promises: a refused text has a message and leaves
// the criteria as they were; an accepted one names only columns the tree list has and comes back the
// same after being written and read again.
#pragma once

#include <QByteArray>
#include <QString>

class TQelTreeList;

struct TreeFilterOutcome {
    bool loaded = false;
    QString error;
    int criteria = 0; // after the load, the criterion that was there before included
    bool promisesKept = false;
};

// The tree list the outcome is read into: three filter columns.
void PrepareFilterTree(TQelTreeList &tree);
// reread: a second such tree list, for reading an accepted filter back; folder: where the layout
// files are written.
TreeFilterOutcome LoadUntrustedFilter(TQelTreeList &tree, TQelTreeList &reread, const QByteArray &filter,
                                      int count, const QString &folder);

// One queued change of a session and broker kind, committed by the next submit of that kind.
#pragma once

#include <QString>

struct PendingOp {
    enum Kind { Insert, Update, Delete, Assign, UnAssign, Clob, Copy, Move, CustomFieldInsert };
    Kind kind = Update;
    QString uid;    // element uid or temporary uid ("%" and a counter)
    QString parent; // parent or target uid
    bool parentNull = false;
    QString name;
    QString key;   // update key, or the field key of a custom-field value
    QString value; // update value, or the concatenated uids of a copy or move
    QString dest;  // destination id of an assign
    int type =
        0; // element type of an insert or assign, table type of a rich text, bit flag of a copy or move
};

// A refusal of the store: a server message code.
struct StoreError {
    int code;
    QString detail;
};

// Who commits: the session's user, rights and broker kind.
struct CommitContext {
    int kind = 0;
    bool admin = false;
    bool extended = false; // the complex-WBS right
    QString userId;
    // When not empty, stored with the commit, so that whoever lost the answer can ask whether it was stored.
    QString submitId;
};

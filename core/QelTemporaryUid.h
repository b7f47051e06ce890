// The program-wide counter of temporary uids ("%" and a number) that elements and custom-field
// values carry until the server gives them their ids.
#pragma once

#include <QString>

// The next number; never repeats within a run.
int NextTemporaryUidNumber();
// "%" followed by the next number.
QString NextTemporaryUid();

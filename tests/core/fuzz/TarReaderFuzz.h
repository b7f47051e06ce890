// Reads an untrusted archive (raw tar, or a zlib stream of one) to its end, as the fuzzer and the
// seed-corpus test do.
#pragma once

#include <QString>
#include <cstddef>

struct TarReadOutcome {
    int entries = 0;
    QString error; // empty when the archive was read to its end
};

TarReadOutcome ReadUntrustedArchive(const char *data, std::size_t size);

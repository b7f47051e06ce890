// The server message table: every code the server reports, with its fixed English text.
#pragma once

#include <QtGlobal>
#include <span>

struct TServerMessage {
    qint32 Code;
    const char16_t *Text;
};

constexpr std::size_t ServerMessageCount = 527;

// All entries, sorted by code, each code once.
std::span<const TServerMessage> ServerMessageTable();

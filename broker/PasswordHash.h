// Salted, slow password hashes (PBKDF2-HMAC-SHA256) in the text form "pbkdf2-sha256$iterations$salt$hash".
#pragma once

#include <QByteArray>
#include <QString>

namespace passwordhash
{

constexpr int DefaultIterations = 310000;
constexpr int MinimumIterations = 1000;
// The least cost the store tool gives a new store outside the tests.
constexpr int ToolMinimumIterations = 100000;

QString hash(const QString &password, int iterations = DefaultIterations);
// A hash text of the given cost that no password matches: random salt and key of the real lengths, so
// that checking a password against it costs what checking against a stored hash does. No derivation.
QString standIn(int iterations = DefaultIterations);
// Constant-time check of a password against a stored hash text; a malformed hash never matches.
bool verify(const QString &password, const QString &stored);
constexpr int GeneratedPasswordLength = 20;
// A random password of letters and digits (one byte each in UTF-8).
QString generatePassword(int length = GeneratedPasswordLength);
// Random bytes from the crypto library; throws std::runtime_error when it fails.
QByteArray randomBytes(int count);
// Overwrites the text's characters in its own buffer and empties it. A buffer shared with another text is
// not touched (that text keeps it): callers hold a secret in a buffer of its own.
void wipe(QString &secret);
// The PBKDF2 iterations this thread has computed so far (hashes and checks), for tests of the cost.
qint64 derivedIterations();

} // namespace passwordhash

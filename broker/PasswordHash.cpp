/*
 * Turns a password into a text that carries its own cost and salt, so that verify can repeat the
 * derivation from the stored text alone. Both hash and verify go through derive, which adds the
 * cost to a per-thread count; standIn skips it and uses random bytes as the key. A failure of the
 * crypto library surfaces as std::runtime_error, while a malformed stored text makes verify return
 * false.
 */
#include "broker/PasswordHash.h"

#include <QStringList>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

#include "broker/include/PasswordMask.h"

static_assert(passwordhash::GeneratedPasswordLength <= MaxPasswordBytes,
              "a generated password must be one the store takes");

namespace passwordhash
{
namespace
{
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

thread_local qint64 iterationsDone = 0;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    // Counted before the derivation runs, so one that fails is counted too.
    iterationsDone += iterations;
    QByteArray utf8 = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data()));
    // Wiped before the result is looked at, so the UTF-8 copy is overwritten on the failing path
    // too.
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    if (ok != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}
} // namespace

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes available");
    return bytes;
}

namespace
{
QString hashText(int iterations, const QByteArray &salt, const QByteArray &key)
{
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}
} // namespace

QString hash(const QString &password, int iterations)
{
    // verify refuses a cost below the minimum, so a request for 10 iterations is stored as 1000.
    iterations = std::max(iterations, MinimumIterations);
    const QByteArray salt = randomBytes(SaltBytes);
    return hashText(iterations, salt, derive(password, salt, iterations));
}

QString standIn(int iterations)
{
    return hashText(std::max(iterations, MinimumIterations), randomBytes(SaltBytes), randomBytes(HashBytes));
}

bool verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The cost comes from the stored text, so it is bounded before derive spends the time it asks
    // for.
    if (!ok || iterations < MinimumIterations || iterations > 50000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // CRYPTO_memcmp reads HashBytes bytes from both buffers, so a key of another length must stop
    // here.
    if (salt.size() < 8 || expected.size() != HashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), HashBytes) == 0;
}

QString generatePassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    const int n = int(sizeof(alphabet) - 1);
    QString out;
    while (out.size() < length) {
        const QByteArray bytes = randomBytes(32);
        for (const char b : bytes) {
            const int v = static_cast<unsigned char>(b);
            // With 57 characters, 256 % 57 is 28: bytes 228 to 255 are dropped, and each character
            // keeps exactly four byte values.
            if (v < 256 - 256 % n && out.size() < length) // no modulo bias
                out += QLatin1Char(alphabet[v % n]);
        }
    }
    return out;
}

void wipe(QString &secret)
{
    if (secret.isDetached() && !secret.isEmpty()) // data() below then writes into this very buffer
        OPENSSL_cleanse(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.truncate(0);
}

qint64 derivedIterations()
{
    return iterationsDone;
}

} // namespace passwordhash

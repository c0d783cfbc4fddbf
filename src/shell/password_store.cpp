#include "password_store.h"

#include "core/cp1252.h"
#include "core/record_file.h"

#include <sodium.h>

namespace shell {
namespace {
const QString kHashPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    return sodium_init() >= 0;
}
} // namespace

PasswordCheck checkPassword(const QString &path, const QString &scrambled)
{
    auto reader = core::RecordReader::open(path);
    if (!reader)
        return PasswordCheck::Unreadable;
    const auto stored = reader->readText();
    if (!stored)
        return PasswordCheck::Unreadable;
    if (!stored->startsWith(kHashPrefix))
        return *stored == scrambled ? PasswordCheck::Match : PasswordCheck::Mismatch;

    const auto typed = core::cp1252::encode(scrambled);
    const QByteArray hash = stored->toLatin1();
    if (!typed || !sodiumReady())
        return PasswordCheck::Mismatch;
    return crypto_pwhash_str_verify(hash.constData(), typed->constData(), quint64(typed->size())) == 0
               ? PasswordCheck::Match
               : PasswordCheck::Mismatch;
}

bool storePassword(const QString &path, const QString &scrambled)
{
    const auto typed = core::cp1252::encode(scrambled);
    if (!typed || !sodiumReady())
        return false;
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, typed->constData(), quint64(typed->size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    core::RecordWriter writer;
    writer.writeText(QString::fromLatin1(hash));
    return writer.commit(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace shell

/*
 * Checks a password against the first item of a record file and replaces that item with a new
 * hash. The file may hold an argon2id hash or the scrambled text itself; checking accepts both,
 * while storing writes a hash. Callers pass the text already scrambled, and both paths turn it
 * into Windows-1252 bytes before hashing, so a change of encoding in one alone would stop stored
 * hashes from matching.
 */
#include "password_store.h"

#include "core/cp1252.h"
#include "core/file_io.h"
#include "core/record_file.h"
#include "core/size_bounds.h"

#include <sodium.h>

namespace shell {
namespace {
const QString kHashPrefix = QStringLiteral("$argon2id$");

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already set up, so this may be called before
    // every use.
    return sodium_init() >= 0;
}
} // namespace

std::optional<QString> storedPassword(QByteArrayView fileBytes)
{
    return core::RecordReader::fromBytes(fileBytes).readText();
}

bool isAcceptableHash(QStringView hash)
{
    // $argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>
    const auto fields = hash.split(u'$');
    // The hash starts with "$", so the split gives an empty first field and six in all.
    if (fields.size() != 6 || !fields[0].isEmpty() || fields[1] != u"argon2id" || fields[2] != u"v=19")
        return false;
    const auto params = fields[3].split(u',');
    if (params.size() != 3 || !params[0].startsWith(u"m=") || !params[1].startsWith(u"t=") ||
        !params[2].startsWith(u"p="))
        return false;
    bool okM = false, okT = false, okP = false;
    const qulonglong kib = params[0].mid(2).toULongLong(&okM);
    const qulonglong passes = params[1].mid(2).toULongLong(&okT);
    const qulonglong lanes = params[2].mid(2).toULongLong(&okP);
    // A stored hash may cost this many times what an interactive one does, and no more.
    constexpr qulonglong kCostFactor = 4;
    // The interactive limit is 64 MiB, so this allows 4 * 65536 = 262144 KiB.
    const qulonglong maxKib = kCostFactor * (crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
    return okM && okT && okP && kib <= maxKib && passes <= kCostFactor * crypto_pwhash_OPSLIMIT_INTERACTIVE &&
           lanes == 1;
}

PasswordCheck checkPassword(const QString &path, const QString &scrambled)
{
    const auto bytes = core::readFile(path, core::maxRecordFileBytes);
    if (!bytes)
        return PasswordCheck::Unreadable;
    const auto stored = storedPassword(*bytes);
    if (!stored)
        return PasswordCheck::Unreadable;
    if (!stored->startsWith(kHashPrefix))
        return *stored == scrambled ? PasswordCheck::Match : PasswordCheck::Mismatch;

    const auto typed = core::cp1252::encode(scrambled);
    const QByteArray hash = stored->toLatin1();
    // The hash's own parameters set how much memory and time verifying takes, so they are checked
    // before the verify call.
    if (!typed || !isAcceptableHash(*stored) || !sodiumReady())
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
    // The result can be ignored, because a refused write makes commit() fail.
    writer.writeText(QString::fromLatin1(hash));
    return writer.commit(path, core::privateFileMode);
}

} // namespace shell

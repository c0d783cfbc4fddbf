#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The password file: one line, the Argon2id hash of the scrambled password. A line that is
// not a hash is an older file holding the scrambled password itself, compared as it stands.
namespace shell {

enum class PasswordCheck {
    Match,
    Mismatch,
    Unreadable, // missing file or folder, or a file with no item
};

PasswordCheck checkPassword(const QString &path, const QString &scrambled);

// The first item of a password file's bytes, or nullopt when it has none.
std::optional<QString> storedPassword(QByteArrayView fileBytes);

// True for an Argon2id hash whose cost stays within what this program writes (a few times
// over), so a crafted file cannot make a check take gigabytes or minutes.
bool isAcceptableHash(QStringView hash);

// Replaces the file by the hash of the scrambled password; false leaves the old file as it was.
bool storePassword(const QString &path, const QString &scrambled);

} // namespace shell

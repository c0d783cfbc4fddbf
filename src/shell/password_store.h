#pragma once

#include <QString>

// The password file: one line, the Argon2id hash of the scrambled password. A line that is
// not a hash is an older file holding the scrambled password itself, compared as it stands.
namespace shell {

enum class PasswordCheck {
    Match,
    Mismatch,
    Unreadable, // missing file or folder, or a file with no item
};

PasswordCheck checkPassword(const QString &path, const QString &scrambled);

// Replaces the file by the hash of the scrambled password; false leaves the old file as it was.
bool storePassword(const QString &path, const QString &scrambled);

} // namespace shell

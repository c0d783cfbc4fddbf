#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// What the tests of saves, faults and start-up compare of a folder before and after: everything
// under it by its name relative to it (a folder's ending in "/"), with each file's bytes.
namespace folders {

using Tree = QMap<QString, QByteArray>;

// The tree under root. `keep`, when given, sees each entry and may change its bytes or leave
// it out (false). A file that cannot be read stands as "<unreadable>".
using Keep = std::function<bool(const QString &name, const QString &path, QByteArray &bytes)>;
Tree tree(const QString &root, const Keep &keep = {});
// The names alone, in order.
QStringList names(const QString &root);
// One line an entry, the bytes percent-encoded, for a failure's message.
QString describe(const Tree &tree);
// Copies everything under `from` into the folder `to`, folders with their modes.
bool copyTree(const QString &from, const QString &to);

} // namespace folders

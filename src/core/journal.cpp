#include "journal.h"

#include "cp1252.h"
#include "file_io.h"
#include "size_bounds.h"
#include "temporary_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace core {
namespace {

constexpr int kMaxFiles = kMaxJournalFiles;

// One file of a change being made, absolute paths.
struct Step
{
    QString target;
    std::optional<QByteArray> bytes; // nullopt: the file is removed
    QString temporary = {};          // once written
};

void warn(const DataDirectory &data, const char *what)
{
    qWarning().noquote() << QStringLiteral("kovra: %1: %2").arg(data.journalFile(), QString::fromLatin1(what));
}

// One replay at a time: a save in the background (the notes, the editor) may retry one.
std::recursive_mutex &journalMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The data folders whose journal the program has replayed, by their clean absolute path with a
// final "/"; under journalMutex.
QList<std::pair<QString, DataDirectory>> &knownFolders()
{
    static QList<std::pair<QString, DataDirectory>> folders;
    return folders;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Without following a symbolic link.
bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isPlainFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

// The folder must be the data folder's own, not a link that leads out of it.
bool inOwnFolder(const DataDirectory &data, QStringView name)
{
    if (!name.startsWith(u"glos/"))
        return true;
    const QFileInfo glos(data.file(QStringLiteral("glos")));
    return !glos.isSymLink() && glos.isDir();
}

QStringList foldersOf(const QList<Step> &steps)
{
    QStringList folders;
    for (const Step &s : steps) {
        const QString folder = QFileInfo(s.target).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

bool syncFolders(const QStringList &folders)
{
    bool ok = true;
    for (const QString &f : folders)
        ok = syncFolder(f) && ok;
    return ok;
}

std::optional<QByteArray> journalBytes(const DataDirectory &data, const QList<Step> &steps)
{
    QList<JournalEntry> entries;
    for (const Step &s : steps)
        entries.append({s.target.sliced(data.root().size()),
                        s.temporary.isEmpty() ? QString() : s.temporary.sliced(data.root().size())});
    return journalBytes(entries);
}

// Whether every name is in the data folder's own folders, and each file that is there is a
// plain file.
bool canFollow(const DataDirectory &data, const QList<JournalEntry> &entries)
{
    for (const JournalEntry &e : entries) {
        if (!inOwnFolder(data, e.target))
            return false;
        for (const QString &name : {e.target, e.temporary}) {
            if (!name.isEmpty() && isThere(data.file(name)) && !isPlainFile(data.file(name)))
                return false;
        }
    }
    return true;
}

bool rollForward(const DataDirectory &data, const QList<JournalEntry> &entries)
{
    QList<Step> steps;
    for (const JournalEntry &e : entries) {
        const QString target = data.file(e.target);
        steps.append({target, {}});
        if (e.temporary.isEmpty()) {
            if (isThere(target) && !QFile::remove(target))
                return false;
            continue;
        }
        // A temporary that is gone has already taken its name.
        const QString temporary = data.file(e.temporary);
        if (isThere(temporary) && !replaceFile(temporary, target))
            return false;
    }
    return syncFolders(foldersOf(steps));
}

// For a journal that cannot be followed: removes the temporaries it names (core/temporary_name.h),
// as far as its lines can be read, and nothing else.
void rollBack(const DataDirectory &data, QByteArrayView bytes)
{
    QStringList folders;
    for (QByteArray line : bytes.toByteArray().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only names of the program's own pattern: a damaged journal is no proof that a file of
        // an older pattern ("notes.txt.backup") is not the user's.
        const QString name = cp1252::decode(line);
        const auto target = temporaryOf(name);
        if (!target || !isJournalTarget(*target) || !inOwnFolder(data, name))
            continue;
        const QString path = data.file(name);
        if (isPlainFile(path) && QFile::remove(path)) {
            const QString folder = QFileInfo(path).absolutePath();
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    syncFolders(folders);
}

bool removeJournal(const DataDirectory &data)
{
    if (!QFile::remove(data.journalFile()))
        return false;
    syncFolder(data.root());
    return true;
}

void removeTemporaries(const QList<Step> &steps)
{
    for (const Step &s : steps) {
        if (!s.temporary.isEmpty())
            QFile::remove(s.temporary);
    }
}

// Writes the temporaries of the steps, syncs their folders, then writes the journal that names
// them. The temporaries are removed again when one of them fails; a journal that fails leaves
// them to the caller.
enum class Written { Journal, Failed, JournalFailed };
Written writeChange(const DataDirectory &data, QList<Step> &steps)
{
    for (Step &s : steps) {
        if (!s.bytes)
            continue;
        const auto temporary = writeBeside(s.target, *s.bytes);
        if (!temporary) {
            removeTemporaries(steps);
            return Written::Failed;
        }
        s.temporary = *temporary;
    }
    // The temporaries' names are on disk before a journal names them.
    if (!syncFolders(foldersOf(steps))) {
        removeTemporaries(steps);
        return Written::Failed;
    }
    const auto bytes = journalBytes(data, steps);
    if (!bytes || !saveFile(data.journalFile(), *bytes, privateFileMode))
        return Written::JournalFailed;
    return Written::Journal;
}

// Puts each temporary in its file's place (a step without bytes removes its file), in order,
// up to the first that fails; then syncs the folders. How many steps were made, and whether
// all of them are on disk.
std::pair<qsizetype, bool> renameAll(const QList<Step> &steps)
{
    qsizetype done = 0;
    for (; done < steps.size(); ++done) {
        const Step &s = steps[done];
        const bool ok = s.bytes ? replaceFile(s.temporary, s.target)
                                : (!isThere(s.target) || QFile::remove(s.target));
        if (!ok)
            break;
    }
    return {done, done == steps.size() && syncFolders(foldersOf(steps))};
}

// Puts back the files of a change that failed half-way (the old contents, or no file), as a
// change of its own; leftovers are the failed change's temporaries, removed once the journal
// that replaces its journal is on disk. When this fails too, the files and whichever journal is
// on disk stay for the next start to finish.
bool putBack(const DataDirectory &data, QList<Step> steps, const QStringList &leftovers)
{
    const auto failed = [&data] {
        warn(data, "could not be put back; the next start finishes the change");
        return false;
    };
    if (writeChange(data, steps) != Written::Journal)
        return failed();
    for (const QString &l : leftovers)
        QFile::remove(l);
    if (!renameAll(steps).second)
        return failed();
    removeJournal(data);
    return true;
}

// Makes the change: the temporaries, the journal, the renames. A failure before the journal is
// on disk removes what was written; one after it puts `before` back.
bool applyChange(const DataDirectory &data, QList<Step> steps, const QList<Step> &before)
{
    switch (writeChange(data, steps)) {
    case Written::Journal:
        break;
    case Written::JournalFailed:
        warn(data, "cannot be written; the change is not made");
        // Nothing has taken its name: a journal that did land names only temporaries now gone.
        removeTemporaries(steps);
        if (isThere(data.journalFile()))
            removeJournal(data);
        return false;
    case Written::Failed:
        return false;
    }
    const auto [done, whole] = renameAll(steps);
    if (whole) {
        // The change is made either way; a journal left behind only repeats it at the next start.
        if (!removeJournal(data))
            warn(data, "cannot be removed; the next start finishes the change again");
        return true;
    }
    const QList<Step> back = before.first(done);
    if (back.isEmpty()) {
        removeTemporaries(steps);
        removeJournal(data);
        return false;
    }
    QStringList rest;
    for (qsizetype i = done; i < steps.size(); ++i) {
        if (!steps[i].temporary.isEmpty())
            rest << steps[i].temporary;
    }
    putBack(data, back, rest);
    return false;
}

} // namespace

namespace {

// Whether finishing the journal on disk would replace any of the names (relative to the data
// folder); it is read once for all of them. One that cannot be read may name any file; one that
// is not a plain file or does not parse is never followed, so it replaces none.
bool journalReplacesAny(const DataDirectory &data, const QStringList &names)
{
    if (names.isEmpty())
        return false;
    const QString path = data.journalFile();
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    if (info.size() > kMaxJournalBytes)
        return false;
    const auto bytes = readFile(path, kMaxJournalBytes);
    if (!bytes)
        return true;
    const auto entries = parseJournal(*bytes);
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&names](const JournalEntry &e) { return names.contains(e.target); });
}

// Before a save of files that a pending journal names: the journal is replayed again. The save
// is refused when that fails, and also when it finishes the change now, as what is to be saved
// was made from those files as they were before it and would undo part of it.
bool replayBeforeSaving(const DataDirectory &data, const QStringList &names)
{
    if (!journalReplacesAny(data, names))
        return true;
    switch (replayJournal(data, ReplayNotice::Quiet)) {
    case Replay::Nothing:
    case Replay::RolledBack:
        return true;
    case Replay::RolledForward:
        qWarning().noquote() << QStringLiteral("kovra: %1: finished only now; the save of %2, made from the files "
                                               "before it, is refused")
                                    .arg(data.journalFile(), names.join(QStringLiteral(", ")));
        return false;
    case Replay::Failed:
        break;
    }
    qWarning().noquote() << QStringLiteral("kovra: %1: still cannot be finished; the save of %2 is refused, as "
                                           "the next start would undo it")
                                .arg(data.journalFile(), names.join(QStringLiteral(", ")));
    return false;
}

} // namespace

bool journalAllowsSave(const QString &path)
{
    const std::lock_guard lock(journalMutex());
    const QString clean = cleanAbsolute(path);
    for (const auto &[root, data] : std::as_const(knownFolders())) {
        if (!clean.startsWith(root))
            continue;
        const QString name = clean.sliced(root.size());
        return !isJournalTarget(name) || replayBeforeSaving(data, {name});
    }
    return true;
}

bool saveTogether(const DataDirectory &data, const QList<std::pair<QString, QByteArray>> &files)
{
    QList<FileChange> changes;
    changes.reserve(files.size());
    for (const auto &[path, bytes] : files)
        changes.append(FileChange::write(path, bytes));
    return saveTogether(data, changes);
}

bool saveTogether(const DataDirectory &data, const QList<FileChange> &changes)
{
    if (changes.isEmpty())
        return true;
    if (changes.size() > kMaxFiles) // more than a journal may name
        return false;
    const std::lock_guard lock(journalMutex());
    if (isThere(data.journalFile())) {
        QStringList names;
        for (const FileChange &change : changes) {
            if (change.path().startsWith(data.root()))
                names << change.path().sliced(data.root().size());
        }
        if (!replayBeforeSaving(data, names))
            return false;
        // Another change, left by a crash or a failed put-back, is finished first, so this one
        // starts from whole files.
        if (isThere(data.journalFile()))
            replayJournal(data);
        if (isThere(data.journalFile()))
            return false;
    }
    QList<Step> steps;
    QList<Step> before;
    for (const FileChange &change : changes) {
        const QString &path = change.path();
        if (!path.startsWith(data.root()) || !isJournalTarget(QStringView(path).sliced(data.root().size())) ||
            !inOwnFolder(data, QStringView(path).sliced(data.root().size())))
            return false;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        std::optional<QByteArray> old;
        if (info.exists()) {
            old = readFile(path, path == data.notesFile() ? maxTextFileBytes : maxRecordFileBytes);
            if (!old)
                return false;
        } else if (!change.bytes()) {
            continue; // nothing to remove
        }
        steps.append({path, change.bytes()});
        before.append({path, std::move(old)});
    }
    if (steps.isEmpty())
        return true;
    return applyChange(data, steps, before);
}

Replay replayJournal(const DataDirectory &data, ReplayNotice notice)
{
    const std::lock_guard lock(journalMutex());
    auto &known = knownFolders();
    const QString root = cleanAbsolute(data.root()) + u'/';
    if (data.isValid() && std::none_of(known.begin(), known.end(), [&root](const auto &k) { return k.first == root; }))
        known.append({root, data});
    const auto warn = [&data, notice](const char *what) {
        if (notice == ReplayNotice::Warn)
            core::warn(data, what);
    };
    const QString path = data.journalFile();
    const QFileInfo info(path);
    if (!isThere(path))
        return Replay::Nothing;
    if (info.isSymLink()) {
        // Never followed: the link goes, what it points at stays.
        warn("is a symbolic link; removed without following it");
        return QFile::remove(path) ? Replay::RolledBack : Replay::Failed;
    }
    if (!info.isFile()) {
        warn("is not a plain file; left as it is");
        return Replay::Failed;
    }
    // One far too large for what the program writes is damaged: dropped unread.
    const auto bytes = info.size() > kMaxJournalBytes ? QByteArray() : readFile(path, kMaxJournalBytes);
    if (!bytes) {
        warn("cannot be read; left as it is");
        return Replay::Failed;
    }
    const auto entries = parseJournal(*bytes);
    if (entries && canFollow(data, *entries)) {
        if (!rollForward(data, *entries)) {
            warn("could not be followed to the end; left for the next start");
            return Replay::Failed;
        }
        if (!removeJournal(data)) {
            warn("cannot be removed");
            return Replay::Failed;
        }
        return Replay::RolledForward;
    }
    warn("is damaged or names files outside the program's own; the change it names is dropped");
    rollBack(data, *bytes);
    if (!removeJournal(data)) {
        warn("cannot be removed");
        return Replay::Failed;
    }
    return Replay::RolledBack;
}

} // namespace core

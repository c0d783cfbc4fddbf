#include "recovery_keeper.h"

#include "core/file_io.h"
#include "core/size_bounds.h"
#include "document_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace text {
namespace {

constexpr int kTypingPauseMs = 2000;
// A copy holds at most a text the windows can load (at most one character a byte), three bytes
// a character, and a short header.
constexpr qint64 kMaxCopyBytes = 3 * core::maxTextFileBytes + (qint64(1) << 20);
// The same lines as such a text, and the header's.
constexpr qint64 kMaxCopyLines = core::maxTextLines + 100;

class TimerDelay : public Delay
{
public:
    TimerDelay()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kTypingPauseMs);
        // `elapsed` is looked up when the timer fires, because the keeper sets it after this
        // object is built.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (elapsed)
                elapsed();
        });
    }
    void restart() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Every window's keeper, found through the windows: nothing else holds them.
QList<RecoveryKeeper *> liveKeepers()
{
    QList<RecoveryKeeper *> keepers;
    for (QWidget *window : QApplication::topLevelWidgets())
        keepers += window->findChildren<RecoveryKeeper *>();
    return keepers;
}

void report(const QString &what)
{
    qWarning().noquote() << QStringLiteral("kovra: %1; osparad text sparas inte").arg(what);
}

} // namespace

std::unique_ptr<Delay> typingPause()
{
    return std::make_unique<TimerDelay>();
}

Recovery standardRecovery(const QString &folder)
{
    return {folder, typingPause(), std::make_unique<MessageBoxRestoreQuestion>()};
}

struct RecoveryKeeper::Shared
{
    QString folder;
    QString path;
    std::mutex mutex;                   // one write or delete of this copy at a time
    std::atomic<quint64> generation{0}; // every newer request makes older writes void
    std::atomic<bool> failed{false};    // reported once; no copies after it

    // A copy to write, as asked for; only the newest waits, as a newer one voids the others.
    struct Job
    {
        quint64 asked;
        RecoveryCopy copy;
        std::shared_ptr<const TextSlices> text;
    };
    core::BoundedQueue<Job> jobs{1};
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    quint64 done = 0;   // the last job the writer has ended (under doneMutex)
    quint64 queued = 0; // the last job queued (event thread only)

    // Writes the copy unless a newer request came since it was asked for (the call runs under
    // the mutex).
    void store(quint64 asked, const RecoveryCopy &copy, const TextSlices &text)
    {
        const auto stale = [this, asked] { return generation != asked; };
        // A text whose document went before it was all taken is not the text: the copy before stays.
        if (stale() || failed || text.isAbandoned())
            return;
        if (!makeFolder()) {
            fail(QStringLiteral("%1 är ingen mapp som går att skriva i").arg(QDir::toNativeSeparators(folder)));
            return;
        }
        if (!writeRecoveryCopy(path, copy, text, stale) && !stale())
            fail(QStringLiteral("kan inte skriva %1").arg(QDir::toNativeSeparators(path)));
    }

    // The writer's loop: one copy at a time, in the order asked.
    void writeJobs(std::stop_token stop)
    {
        while (std::optional<Job> job = jobs.pop(stop)) {
            {
                const std::lock_guard lock(mutex);
                store(job->asked, job->copy, *job->text);
            }
            const std::lock_guard lock(doneMutex);
            done = job->asked;
            doneChanged.notify_all();
        }
    }

    void waitForJobs()
    {
        std::unique_lock lock(doneMutex);
        doneChanged.wait(lock, [this] { return done >= queued; });
    }

    bool makeFolder() const
    {
        const QString dir = folder.endsWith(u'/') ? folder.chopped(1) : folder;
        const QFileInfo info(dir);
        // A link could lead the copies out of the data folder.
        if (info.isSymLink())
            return false;
        if (info.exists())
            return info.isDir();
        return QDir().mkdir(dir, core::privateFolderMode) && QFile::setPermissions(dir, core::privateFolderMode);
    }

    void fail(const QString &what)
    {
        // exchange() returns the earlier value, so one caller reports even when two threads fail.
        if (!failed.exchange(true))
            report(what);
    }
};

RecoveryKeeper::RecoveryKeeper(QObject *parent, Recovery &&recovery, QString window, const QTextDocument *document,
                               Snapshot snapshot) :
    QObject(parent),
    m_window(std::move(window)),
    m_snapshot(std::move(snapshot)),
    m_delay(std::move(recovery.delay)),
    m_question(std::move(recovery.question)),
    m_takeAtOnce(recovery.takeAtOnce),
    m_document(document),
    m_shared(std::make_unique<Shared>())
{
    if (!recovery.folder.isEmpty() && m_delay && m_question) {
        m_shared->folder = recovery.folder;
        m_path = QDir(recovery.folder).filePath(m_window + QStringLiteral(".kovra"));
        m_shared->path = m_path;
        m_delay->elapsed = [this] { write(); };
    }
}

RecoveryKeeper::~RecoveryKeeper()
{
    windowClosed();
    // The writer goes next (the last member): a copy it was writing is void by now.
}

void RecoveryKeeper::windowClosed()
{
    if (!m_kept)
        discard();
}

std::optional<RecoveryCopy> RecoveryKeeper::leftOver() const
{
    if (!enabled())
        return std::nullopt;
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    auto *self = const_cast<RecoveryKeeper *>(this);
    if (info.isSymLink() || !info.isFile()) {
        // Never followed nor written over: it is not a copy this program made.
        report(QStringLiteral("%1 är ingen vanlig fil").arg(QDir::toNativeSeparators(m_path)));
        self->disable();
        return std::nullopt;
    }
    const auto bytes = core::readFile(m_path, kMaxCopyBytes);
    if (!bytes || bytes->count('\n') >= kMaxCopyLines) {
        report(QStringLiteral("kan inte läsa %1").arg(QDir::toNativeSeparators(m_path)));
        self->disable();
        return std::nullopt;
    }
    auto copy = parseRecoveryCopy(*bytes);
    if (!copy)
        qWarning().noquote() << QStringLiteral("kovra: %1 är ingen osparad text").arg(QDir::toNativeSeparators(m_path));
    return copy;
}

bool RecoveryKeeper::ask(QWidget *window, const RestoreOffer &offer)
{
    return m_question->restore(window, offer);
}

// An edit after keepAll() clears m_kept, so the copy is again deleted when the window closes.
void RecoveryKeeper::changed()
{
    dropTaking();
    if (!enabled() || m_shared->failed)
        return;
    m_dirty = true;
    m_kept = false;
    m_delay->restart();
}

void RecoveryKeeper::discard()
{
    dropTaking();
    m_dirty = false;
    m_kept = false;
    if (!enabled())
        return;
    m_delay->stop();
    // Raised before locking: a running write holds the mutex, sees the new number at its next
    // piece and lets go. The other way round, this thread would wait for the whole text.
    ++m_shared->generation;
    const std::lock_guard lock(m_shared->mutex);
    // A link is removed itself, not the file it points to.
    const QFileInfo info(m_path);
    if (info.isFile() || info.isSymLink())
        QFile::remove(m_path);
}

void RecoveryKeeper::disable()
{
    dropTaking();
    if (m_delay)
        m_delay->stop();
    // m_path remains set, but enabled() is now false, so the discard() at closing leaves the file
    // alone.
    m_disabled = true;
}

void RecoveryKeeper::dropTaking()
{
    // What it took may no longer be the text.
    delete m_taking.data();
}

// The text stays out of this record; it travels separately as slices.
RecoveryCopy RecoveryKeeper::record() const
{
    RecoveryCopy copy = m_snapshot();
    copy.window = m_window;
    copy.time = QDateTime::currentDateTimeUtc();
    return copy;
}

void RecoveryKeeper::write()
{
    if (!enabled() || m_shared->failed || !m_document || m_taking)
        return;
    if (m_busy && m_busy()) {
        m_delay->restart();
        return;
    }
    m_dirty = false;
    m_taking = new DocumentTextTaker(m_document.data(), this, m_takeAtOnce);
    connect(m_taking, &DocumentTextTaker::finished, this,
            [this, taker = m_taking.data(), copy = record()] {
                const quint64 asked = ++m_shared->generation;
                if (!m_writer) {
                    // Started with the first copy: most windows never need one.
                    m_writer = std::make_unique<core::Worker>(
                        [shared = m_shared.get()](std::stop_token stop) { shared->writeJobs(stop); });
                }
                m_shared->queued = asked;
                m_shared->jobs.pushNewest({asked, copy, taker->slices()});
                m_taking = nullptr;
                taker->deleteLater();
            });
    m_taking->start();
}

void RecoveryKeeper::writeNow()
{
    if (!enabled() || m_shared->failed || !m_document || (m_busy && m_busy()))
        return;
    // This text still goes to the writer thread through the handler connected in write(), which is
    // one reason keepAll() waits at the end.
    if (m_taking) {
        // Consistent with the text: a change would have dropped it.
        m_taking->finishNow();
        return;
    }
    if (!m_dirty)
        return;
    m_delay->stop();
    m_dirty = false;
    DocumentTextTaker taker(m_document.data());
    taker.start();
    taker.finishNow();
    // Taking a number first makes an older write in progress give up the mutex early.
    const quint64 asked = ++m_shared->generation;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->store(asked, record(), *taker.slices());
}

void RecoveryKeeper::keepAll()
{
    // A window may go while its save ends.
    QList<QPointer<RecoveryKeeper>> keepers;
    for (RecoveryKeeper *keeper : liveKeepers())
        keepers.append(keeper);
    // Kept first: a window that closes once its save has ended keeps its copy.
    for (RecoveryKeeper *keeper : std::as_const(keepers))
        keeper->m_kept = true;
    // A copy is taken only when no save runs; a save that succeeds leaves no copy to write.
    for (const auto &keeper : std::as_const(keepers)) {
        if (keeper && keeper->m_finishSave)
            keeper->m_finishSave();
    }
    for (const auto &keeper : std::as_const(keepers)) {
        if (!keeper)
            continue;
        keeper->writeNow();
        keeper->m_kept = true;
    }
    waitForWrites();
}

void RecoveryKeeper::waitForWrites()
{
    for (RecoveryKeeper *keeper : liveKeepers())
        keeper->m_shared->waitForJobs();
}

} // namespace text

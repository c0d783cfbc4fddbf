#pragma once

#include "text_file.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class QThread;

// The editor's load and save of a whole file on a worker thread, so that a big file never holds
// up the window. Plain Qt Core: the window hands text in and takes text out on its own thread.
namespace text {

// A text handed over in slices from the thread that holds it to a worker, in order: the worker
// reads slice i while later ones are still being added. The slices stay until the last owner
// lets go, so a save can start again from the first. Thread-safe.
class TextSlices
{
public:
    void append(QString slice);
    // No more slices come.
    void finish();
    bool isFinished() const;
    // Slice i, waiting until it is there; nullopt when the finished text has fewer slices. The
    // view stays valid as long as this object lives.
    std::optional<QStringView> wait(qsizetype index) const;

private:
    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    QList<QString> m_slices;
    bool m_finished = false;
};

// Lets the maker of a load or a save follow its worker and hold it at a piece of its text, so
// that a test sees the window while the worker runs. The program passes none.
class WorkerWatch
{
public:
    enum class Kind { Load, Save };
    virtual ~WorkerWatch() = default;
    // When the worker is made, on the maker's thread, and as it ends, on its own.
    virtual void started() {}
    virtual void ended() {}
    // On the worker's thread, before a load hands on piece `piece` of its text (0 the first) or a
    // save writes piece `piece` of its file: returns when the worker may go on, and at the latest
    // once `cancelled` is true and cancel() has been called.
    virtual void reached(Kind kind, int piece, const std::atomic<bool> &cancelled)
    {
        Q_UNUSED(kind);
        Q_UNUSED(piece);
        Q_UNUSED(cancelled);
    }
    // The load is cancelled: a worker waiting in reached() is to return.
    virtual void cancel() {}
};

// Reads, checks and decodes a text file on a worker thread, which starts at once. What is
// decided from the whole file (the status, the format, a very long word) comes first, with
// decided(); then the text follows in pieces, with textWaiting() each time more can be taken.
// A Windows-1252 text is decoded only a few MB ahead of what the owner has taken; a UTF-8 one is
// decoded whole before decided(), since that decode is also the check that it is UTF-8.
class BackgroundLoad : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundLoad(const QString &path, QObject *parent = nullptr,
                            std::shared_ptr<WorkerWatch> watch = {});
    // Cancels a load that is still running: the worker stops and nothing of the file is kept.
    ~BackgroundLoad() override;

    // Once decided() has come.
    LoadResult::Status status() const;
    TextFormat format() const;
    bool veryLongWord() const;

    // The next piece of text, or nullopt when none waits yet. Its line ends are the file's
    // (PieceDecoder::LineEnds::AsInFile), none cut between its CR and LF; no surrogate pair is cut.
    std::optional<QString> takePiece();
    // True once every piece has been taken.
    bool allTaken() const;
    // How much of the file the pieces taken so far hold, from 0 to 1.
    double progress() const;

    struct Shared; // between the owner and the worker

Q_SIGNALS:
    void decided();
    void textWaiting();

private:
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<WorkerWatch> m_watch;
    QThread *m_thread;
};

// Writes a text that arrives in TextSlices to a file on a worker thread, which starts at once,
// through saveTextSlices: all or nothing, with the same format rules as saveTextFile.
// done() comes once the file is in place or the save has failed.
class BackgroundSave : public QObject
{
    Q_OBJECT
public:
    // A new file gets newFileMode (nullopt: the umask's default); a symbolic link is followed,
    // as the editor's files are the user's own.
    BackgroundSave(const QString &path, std::shared_ptr<const TextSlices> slices, bool emptyText,
                   const TextFormat &format, std::optional<QFileDevice::Permissions> newFileMode = std::nullopt,
                   QObject *parent = nullptr, std::shared_ptr<WorkerWatch> watch = {});
    // Waits for the save to end: a save is never cut short.
    ~BackgroundSave() override;

    // Blocks until the worker has ended; the slices must be finished by then.
    void wait();
    // Once done(): the format on disk, or nullopt when the save failed (the old file is as it was).
    std::optional<TextFormat> result() const;

Q_SIGNALS:
    void done();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread;
};

} // namespace text

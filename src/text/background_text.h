#pragma once

#include "core/worker.h"
#include "text_file.h"
#include "text_slices.h"

#include <QObject>
#include <atomic>
#include <memory>

// The editor's load and save of a whole file on a worker thread (core::Worker), so that a big
// file never holds up the window. The window hands text in and takes text out on its own thread.
namespace text {

class DocumentTextTaker;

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
    void woken();

    std::unique_ptr<Shared> m_shared;
    std::shared_ptr<WorkerWatch> m_watch;
    qsizetype m_takenBytes = 0;
    bool m_decided = false; // decided() has been sent
    core::Wakeup m_wakeup;
    core::Worker m_worker; // last: joined before the rest goes
};

// Writes the text a DocumentTextTaker takes out of a document to a file on a worker thread,
// which starts at once, through saveTextSlices: all or nothing, with the same format rules as
// saveTextFile. done() comes once the file is in place or the save has failed. The save owns the
// taker, so whoever waits for the save cannot forget to let the taker finish first.
class BackgroundSave : public QObject
{
    Q_OBJECT
public:
    // Starts the taker. A new file gets newFileMode (nullopt: the umask's default); a symbolic
    // link is followed, as the editor's files are the user's own.
    BackgroundSave(const QString &path, std::unique_ptr<DocumentTextTaker> taker, const TextFormat &format,
                   std::optional<QFileDevice::Permissions> newFileMode = std::nullopt,
                   QObject *parent = nullptr, std::shared_ptr<WorkerWatch> watch = {});
    // The same for a text already out of the box, whole.
    BackgroundSave(const QString &path, QString text, const TextFormat &format,
                   std::optional<QFileDevice::Permissions> newFileMode = std::nullopt,
                   QObject *parent = nullptr, std::shared_ptr<WorkerWatch> watch = {});
    // Waits for the save to end: a save is never cut short.
    ~BackgroundSave() override;

    // Takes the rest of the text at once and blocks until the file is written (or the save failed).
    void wait();
    // Once done() or wait(): the format on disk, or nullopt when the save failed (the old file is
    // as it was).
    std::optional<TextFormat> result() const;

Q_SIGNALS:
    void done();

private:
    struct Shared;
    BackgroundSave(const QString &path, std::shared_ptr<const TextSlices> text, bool emptyText,
                   std::unique_ptr<DocumentTextTaker> &&taker, const TextFormat &format,
                   std::optional<QFileDevice::Permissions> newFileMode, QObject *parent,
                   std::shared_ptr<WorkerWatch> watch);
    bool ended() const;

    std::unique_ptr<DocumentTextTaker> m_taker; // none for a whole text
    std::shared_ptr<const TextSlices> m_text;   // the taker's, or the whole text
    std::unique_ptr<Shared> m_shared;
    std::shared_ptr<WorkerWatch> m_watch;
    core::Wakeup m_wakeup;
    core::Worker m_worker; // last: joined before the rest goes
};

} // namespace text

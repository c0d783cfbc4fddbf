#pragma once

#include "core/worker.h"
#include "document_text.h"
#include "recovery_copy.h"
#include "restore_question.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>

namespace text {

// A one-shot wait that starts over at each restart: how long after the last key a recovery copy
// is written. Injected so tests need not wait.
class Delay
{
public:
    virtual ~Delay() = default;
    virtual void restart() = 0;
    virtual void stop() = 0;
    // Called once the wait ran out without a restart.
    std::function<void()> elapsed;
};

// The program's wait: a timer of about two seconds, longer than the pause between keys of
// anyone typing.
std::unique_ptr<Delay> typingPause();

// What a window needs to keep recovery copies: where they go (empty: none are kept), the wait
// after typing, the question at opening, and the largest text taken out of the box at once.
struct Recovery
{
    QString folder;
    std::unique_ptr<Delay> delay;
    std::unique_ptr<RestoreQuestion> question;
    int takeAtOnce = kCopyAtOnce;
};
// The program's: the data folder's osparat/, the timer and the message box.
Recovery standardRecovery(const QString &folder);

// Keeps one window's recovery copy (FOLDER/WINDOW.kovra) while its text differs from its file:
// written a moment after typing stops, and deleted once the text is saved or let go. The text is
// taken out of the document as the editor's save takes it (a large one in slices, over a few
// turns of the event loop; a change meanwhile starts over) and written by the keeper's own
// worker, started with the first copy. Copies are only written and deleted one at a time, in the
// order asked, so a late write never brings back a copy deleted since. A folder or copy that
// cannot be written is reported once on stderr; the window then goes on without a copy. The
// keepers are found through the windows that own them (keepAll, waitForWrites).
class RecoveryKeeper : public QObject
{
    Q_OBJECT
public:
    // What the copy records of the window's file (its text comes from the document), taken on
    // the event thread when a copy is due.
    using Snapshot = std::function<RecoveryCopy()>;

    RecoveryKeeper(QObject *parent, Recovery &&recovery, QString window, const QTextDocument *document,
                   Snapshot snapshot);
    // Deletes the copy unless it is to be kept (see keepAll, disable).
    ~RecoveryKeeper() override;

    QString copyPath() const { return m_path; }
    bool enabled() const { return !m_path.isEmpty() && !m_disabled; }

    // The copy left from an earlier run, when there is one that reads; nullopt otherwise.
    std::optional<RecoveryCopy> leftOver() const;
    // Asks through the question whether to take the copy back.
    bool ask(QWidget *window, const RestoreOffer &offer);

    // The text now differs from its file: a copy once the typing stops.
    void changed();
    // The text equals its file again, or the user let it go: the copy goes.
    void discard();
    // The window closes: the copy goes, unless the program is being ended from outside.
    void windowClosed();
    // Leaves the copy on disk as it is and keeps no other: for a window that cannot save its text.
    void disable();
    // True while no copy may be taken (the window loads or saves); the copy then waits.
    // finishSave lets a save that is writing end, on this thread, before the program is ended.
    void setBusy(std::function<bool()> busy, std::function<void()> finishSave = {})
    {
        m_busy = std::move(busy);
        m_finishSave = std::move(finishSave);
    }

    // The program is being ended from outside (a signal, the session's end): every save that is
    // writing ends first, then the copy of every text still changed is written, on this thread,
    // and every copy stays when the windows go.
    static void keepAll();

    // Waits until the copies asked for are written or deleted (tests, and the end of the program).
    static void waitForWrites();

private:
    struct Shared;
    void write();
    void writeNow();
    RecoveryCopy record() const;
    void dropTaking();

    QString m_path;
    QString m_window;
    Snapshot m_snapshot;
    std::unique_ptr<Delay> m_delay;
    std::unique_ptr<RestoreQuestion> m_question;
    std::function<bool()> m_busy;
    int m_takeAtOnce;
    std::function<void()> m_finishSave;
    QPointer<const QTextDocument> m_document;
    QPointer<DocumentTextTaker> m_taking; // a copy's text being taken out
    std::unique_ptr<Shared> m_shared;
    bool m_disabled = false;
    bool m_dirty = false; // changed since the last copy was taken
    bool m_kept = false;  // leave the copy when the window goes
    std::unique_ptr<core::Worker> m_writer; // last: joined before the rest goes
};

} // namespace text

#pragma once

#include "background_text.h"

#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <memory>

class QPlainTextEdit;
class QTextDocument;

namespace text {

// The largest text a save takes out at once, in characters. One toRawText copies the whole text
// in one turn of the event loop at about 1.3 to 1.7 ns a character (a 50 MB text in 66 to 87 ms
// on the machine measured); a cursor's selection costs about five times as much per character
// but can be cut into turns, and a save waits for it. So a text up to about 50 MB comes out at
// once: the window stops for well under 50 ms up to 20 MB and under 100 ms beyond, with a margin
// at the limit of only some 10 to 40 percent for a slower machine. A larger one comes out in slices.
inline constexpr int kTakeAtOnce = 52 << 20;
// A recovery copy is taken while the user may be typing, and nobody waits for it: at once only
// what fits one turn of the event loop (about 15 ms).
inline constexpr int kCopyAtOnce = 8 << 20;

// Takes a document's text out as boxText gives it (lines separated by U+2029) into TextSlices,
// for a worker to encode and write while the window keeps answering. Qt's documents belong to
// the event thread, so the slices are taken there: a text whose one copy stops the window no
// longer than its user allows at once, a larger one a slice per
// turn of the event loop. The document must not change until finished(); should it go first, the
// slices are abandoned (TextSlices::abandon) and finished() comes all the same, so nothing waits
// for ever and nothing writes a part of the text as the whole. The editor's save uses it; so can anything else that writes the
// editor's text off the event thread (a recovery copy, say).
class DocumentTextTaker : public QObject
{
    Q_OBJECT
public:
    // A text of more than atOnce characters comes out in slices.
    explicit DocumentTextTaker(const QTextDocument *document, QObject *parent = nullptr,
                               int atOnce = kTakeAtOnce);

    std::shared_ptr<const TextSlices> slices() const { return m_slices; }
    bool emptyText() const { return m_end == 0; }

    // Begins taking; a small text is taken before this returns.
    void start();
    // Takes the rest at once, for when the event loop will not run again.
    void finishNow();
    bool isFinished() const { return m_slices->isFinished(); }

Q_SIGNALS:
    void finished();

private:
    void takeAll();
    void takeSlice();
    void abandon();
    int sliceEnd(int from, int chars) const;

    QPointer<const QTextDocument> m_document;
    std::shared_ptr<TextSlices> m_slices = std::make_shared<TextSlices>();
    QTimer m_turn;
    int m_position = 0;
    int m_end = 0;
    int m_atOnce;
    int m_sliceChars;
};

// Puts a BackgroundLoad's text into a text box as it comes: the other way from DocumentTextTaker.
// The box's document belongs to the event thread, so the text goes in there, about 15 ms worth
// a turn of the event loop so the window repaints and answers between turns; the first turn puts
// in only the first screen. The old text goes with that first screen, and the cursor stays at
// the start. Undo steps for the loaded text would only cost memory, so undo is off from the
// first screen until finished() or until the feeder goes.
class DocumentTextFeeder : public QObject
{
    Q_OBJECT
public:
    // For a load that has decided() on a text; the feeder neither owns nor outlives it.
    DocumentTextFeeder(BackgroundLoad *load, QPlainTextEdit *box, QObject *parent = nullptr);
    // Stops feeding: what is in the box stays, undo is on again.
    ~DocumentTextFeeder() override;

    // Begins putting the text in, at the next turn of the event loop.
    void start();

Q_SIGNALS:
    // After each turn that put some text in.
    void fed();
    // The whole text is in the box (an empty file leaves it empty), undo is on again.
    void finished();

private:
    void feed();
    void end();

    QPointer<BackgroundLoad> m_load;
    QPointer<QPlainTextEdit> m_box;
    QTimer m_turn;
    QString m_pending; // taken from the load, not yet in the box
    qsizetype m_pendingAt = 0;
    qsizetype m_chars;
    QTextCursor m_tail;
    bool m_fedAny = false;
    bool m_ended = false;
};

} // namespace text

#include "background_text.h"

#include "core/size_bounds.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cstring>
#include <deque>

namespace text {
namespace {

// Reads in pieces so that a cancel stops a read of a slow disk soon.
constexpr qint64 kReadPiece = 4 << 20;
// The first piece of text is small so that the first screen shows at once; the others are large
// enough that handing them over costs little.
constexpr qsizetype kFirstPiece = 16 * 1024;
constexpr qsizetype kPiece = 256 * 1024;
// How far (in characters) the worker decodes ahead of what the window has taken: a little
// more than it takes in one go, far less than a big file.
constexpr qsizetype kAhead = 4 << 20;

} // namespace

void TextSlices::append(QString slice)
{
    QMutexLocker lock(&m_mutex);
    m_slices.append(std::move(slice));
    m_changed.wakeAll();
}

void TextSlices::finish()
{
    QMutexLocker lock(&m_mutex);
    m_finished = true;
    m_changed.wakeAll();
}

bool TextSlices::isFinished() const
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

std::optional<QStringView> TextSlices::wait(qsizetype index) const
{
    QMutexLocker lock(&m_mutex);
    while (index >= m_slices.size() && !m_finished)
        m_changed.wait(&m_mutex);
    if (index >= m_slices.size())
        return std::nullopt;
    // The characters stay where they are when the list grows.
    return QStringView(m_slices[index]);
}

struct BackgroundLoad::Shared
{
    std::atomic<bool> cancelled{false};
    QMutex mutex;
    QWaitCondition room;
    LoadResult::Status status = LoadResult::Status::Missing;
    TextFormat format;
    bool veryLongWord = false;
    struct Piece
    {
        QString text;
        qsizetype endByte; // in the text part of the file
    };
    std::deque<Piece> pieces;
    qsizetype waitingChars = 0;
    qsizetype textBytes = 0;
    qsizetype takenBytes = 0;
    bool ended = false; // no more pieces come
};

namespace {

// The worker of a load; `notify` posts a signal to the owner's thread.
void runLoad(BackgroundLoad::Shared &s, const QString &path, const std::function<void(bool decided)> &notify,
             WorkerWatch *watch);

} // namespace

BackgroundLoad::BackgroundLoad(const QString &path, QObject *parent, std::shared_ptr<WorkerWatch> watch)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_watch(std::move(watch))
{
    // The owner outlives the worker (the destructor joins it), so the posted calls find it; a
    // call still queued when it goes is dropped with it.
    const auto notify = [this](bool decided) {
        QMetaObject::invokeMethod(
            this,
            [this, decided] {
                if (decided)
                    Q_EMIT this->decided();
                else
                    Q_EMIT textWaiting();
            },
            Qt::QueuedConnection);
    };
    if (m_watch)
        m_watch->started();
    m_thread = QThread::create([shared = m_shared, path, notify, watch = m_watch] {
        runLoad(*shared, path, notify, watch.get());
        if (watch)
            watch->ended();
    });
    m_thread->start();
}

BackgroundLoad::~BackgroundLoad()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->cancelled = true;
        m_shared->room.wakeAll();
    }
    if (m_watch)
        m_watch->cancel();
    m_thread->wait();
    delete m_thread;
}

LoadResult::Status BackgroundLoad::status() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->status;
}

TextFormat BackgroundLoad::format() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->format;
}

bool BackgroundLoad::veryLongWord() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->veryLongWord;
}

std::optional<QString> BackgroundLoad::takePiece()
{
    QMutexLocker lock(&m_shared->mutex);
    if (m_shared->pieces.empty())
        return std::nullopt;
    Shared::Piece piece = std::move(m_shared->pieces.front());
    m_shared->pieces.pop_front();
    m_shared->waitingChars -= piece.text.size();
    m_shared->takenBytes = piece.endByte;
    m_shared->room.wakeAll();
    return std::move(piece.text);
}

double BackgroundLoad::progress() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->textBytes > 0 ? double(m_shared->takenBytes) / double(m_shared->textBytes) : 1.0;
}

bool BackgroundLoad::allTaken() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->ended && m_shared->pieces.empty();
}

namespace {

void runLoad(BackgroundLoad::Shared &s, const QString &path, const std::function<void(bool)> &notify,
             WorkerWatch *watch)
{
    const auto decide = [&](LoadResult::Status status) {
        {
            QMutexLocker lock(&s.mutex);
            s.status = status;
            if (status != LoadResult::Status::Loaded)
                s.ended = true;
        }
        notify(true);
    };
    const QFileInfo info(path);
    if (!info.exists())
        return decide(LoadResult::Status::Missing);
    // Only plain files (a pipe would block, /dev/zero never ends), and none above the bound,
    // which is refused before a byte is read.
    if (!info.isFile() || info.size() > core::maxTextFileBytes)
        return decide(LoadResult::Status::Unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return decide(LoadResult::Status::Unreadable);
    QByteArray bytes;
    bytes.reserve(info.size());
    for (;;) {
        if (s.cancelled)
            return;
        const qsizetype at = bytes.size();
        const qint64 room = std::min(kReadPiece, core::maxTextFileBytes + 1 - at);
        bytes.resize(at + room);
        const qint64 n = file.read(bytes.data() + at, room);
        bytes.resize(at + std::max<qint64>(n, 0));
        if (n < 0 || bytes.size() > core::maxTextFileBytes)
            return decide(LoadResult::Status::Unreadable);
        if (n == 0)
            break;
    }
    // A file that changed size while it was read was not read completely.
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        return decide(LoadResult::Status::Unreadable);
    file.close();
    // The editor's memory grows with the lines as much as with the bytes.
    if (lineEnds(bytes) >= core::maxTextLines)
        return decide(LoadResult::Status::Unreadable);

    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return decide(LoadResult::Status::NotText);

    // Pieces: the first small, so that the first screen shows at once; a CR LF stays in one.
    const auto pieceEnd = [&bytes](int piece, qsizetype at, qsizetype end) {
        qsizetype n = std::min(piece == 0 ? kFirstPiece : kPiece, end - at);
        if (at + n < end && bytes[at + n - 1] == '\r' && bytes[at + n] == '\n')
            ++n;
        return at + n;
    };
    // A file that may be UTF-8 is decoded as UTF-8 first, to its end or its first byte that is
    // not: the decode is the check, one pass over the bytes instead of a check and then a decode.
    // (The decoded text is then whole in memory for a moment, as the bytes were.)
    std::deque<BackgroundLoad::Shared::Piece> decoded;
    Utf8Check utf8 = Utf8Check::NotUtf8;
    if (mayBeUtf8(bytes)) {
        const QByteArrayView part = utf8TextPart(bytes);
        const qsizetype begin = part.data() - bytes.constData(), end = begin + part.size();
        utf8 = Utf8Check::Valid;
        for (qsizetype at = begin; at < end;) {
            if (s.cancelled)
                return;
            qsizetype next = pieceEnd(int(decoded.size()), at, end);
            // Each piece whole sequences: back to the start of one cut here.
            for (int i = 0; i < 3 && next < end && next > at + 1 && (bytes[next] & 0xC0) == 0x80; ++i)
                --next;
            std::optional<QString> text = decodeWellFormedUtf8(QByteArrayView(bytes).sliced(at, next - at));
            if (!text) {
                utf8 = Utf8Check::NotUtf8;
                decoded.clear();
                break;
            }
            decoded.push_back({std::move(*text), next - begin});
            at = next;
        }
    }
    const std::optional<TextChecks> checks = checkText(bytes, utf8);
    if (!checks)
        return decide(LoadResult::Status::NotText);
    {
        QMutexLocker lock(&s.mutex);
        s.format = checks->format;
        s.veryLongWord = checks->veryLongWord;
        s.textBytes = checks->end - checks->begin;
    }
    decide(LoadResult::Status::Loaded);
    if (!decoded.empty())
        bytes = QByteArray(); // all decoded

    PieceDecoder decode(checks->format.encoding, PieceDecoder::LineEnds::AsInFile);
    qsizetype at = checks->begin;
    for (int piece = 0; at < checks->end; ++piece) {
        if (watch)
            watch->reached(WorkerWatch::Kind::Load, piece, s.cancelled);
        BackgroundLoad::Shared::Piece next;
        if (!decoded.empty()) {
            next = std::move(decoded.front());
            decoded.pop_front();
            at = checks->begin + next.endByte;
        } else {
            const qsizetype end = pieceEnd(piece, at, checks->end);
            // (The decoder keeps a UTF-8 sequence cut here for the next piece: pairs stay whole.)
            next = {decode(QByteArrayView(bytes).sliced(at, end - at)), end - checks->begin};
            at = end;
        }
        QMutexLocker lock(&s.mutex);
        while (s.waitingChars > kAhead && !s.cancelled)
            s.room.wait(&s.mutex);
        if (s.cancelled)
            return;
        if (!next.text.isEmpty()) {
            s.waitingChars += next.text.size();
            s.pieces.push_back(std::move(next));
        }
        lock.unlock();
        notify(false);
    }
    {
        QMutexLocker lock(&s.mutex);
        s.ended = true;
    }
    notify(false);
}

} // namespace

struct BackgroundSave::Shared
{
    std::atomic<bool> cancelled{false}; // never set: a save runs to its end
    std::atomic<bool> ended{false};
    std::optional<TextFormat> result;
};

BackgroundSave::BackgroundSave(const QString &path, std::shared_ptr<const TextSlices> slices, bool emptyText,
                               const TextFormat &format, std::optional<QFileDevice::Permissions> newFileMode,
                               QObject *parent, std::shared_ptr<WorkerWatch> watch)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    if (watch)
        watch->started();
    m_thread = QThread::create([this, shared = m_shared, path, slices, emptyText, format, newFileMode, watch] {
        int piece = 0;
        const auto written = saveTextSlices(
            path, [&slices](qsizetype i) { return slices->wait(i); }, emptyText, format,
            [&](QByteArrayView bytes, const core::PieceWriter &write) {
                if (watch)
                    watch->reached(WorkerWatch::Kind::Save, piece, shared->cancelled);
                ++piece;
                return write(bytes);
            },
            newFileMode, core::Links::Follow);
        shared->result = written;
        shared->ended = true;
        QMetaObject::invokeMethod(this, [this] { Q_EMIT done(); }, Qt::QueuedConnection);
        if (watch)
            watch->ended();
    });
    m_thread->start();
}

BackgroundSave::~BackgroundSave()
{
    wait();
    delete m_thread;
}

void BackgroundSave::wait()
{
    m_thread->wait();
}

std::optional<TextFormat> BackgroundSave::result() const
{
    return m_shared->ended ? m_shared->result : std::nullopt;
}

} // namespace text

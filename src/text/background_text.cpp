#include "background_text.h"

#include "core/size_bounds.h"
#include "document_text.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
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
// How far the worker decodes ahead of what the window has taken, in pieces (4 M characters): a
// little more than it takes in one go, far less than a big file.
constexpr size_t kAheadPieces = 16;

// Tells the watch on the maker's thread, before the worker starts.
std::shared_ptr<WorkerWatch> started(std::shared_ptr<WorkerWatch> watch)
{
    if (watch)
        watch->started();
    return watch;
}

} // namespace

struct BackgroundLoad::Shared
{
    struct Piece
    {
        QString text;
        qsizetype endByte; // in the text part of the file
    };
    std::atomic<bool> cancelled{false}; // for the watch; the worker itself looks at its stop
    std::mutex mutex;                   // what is decided
    LoadResult::Status status = LoadResult::Status::Missing;
    TextFormat format;
    bool veryLongWord = false;
    qsizetype textBytes = 0;
    bool decided = false;
    core::BoundedQueue<Piece> pieces{kAheadPieces};
};

namespace {

// The worker of a load; `wake` tells the owner's thread that something is there.
void runLoad(BackgroundLoad::Shared &s, const QString &path, std::stop_token stop, core::Wakeup &wake,
             WorkerWatch *watch);

} // namespace

BackgroundLoad::BackgroundLoad(const QString &path, QObject *parent, std::shared_ptr<WorkerWatch> watch) :
    QObject(parent),
    m_shared(std::make_unique<Shared>()),
    m_watch(started(std::move(watch))),
    m_wakeup([this] { woken(); }),
    m_worker([this, path](std::stop_token stop) {
        runLoad(*m_shared, path, stop, m_wakeup, m_watch.get());
        m_shared->pieces.end();
        m_wakeup.wake();
        if (m_watch)
            m_watch->ended();
    })
{
}

BackgroundLoad::~BackgroundLoad()
{
    m_shared->cancelled = true;
    m_worker.requestStop();
    m_shared->pieces.close();
    if (m_watch)
        m_watch->cancel();
    m_worker.join();
}

void BackgroundLoad::woken()
{
    if (!m_decided) {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_decided = m_shared->decided;
        }
        if (!m_decided)
            return;
        const QPointer self(this);
        Q_EMIT decided();
        if (!self)
            return;
    }
    Q_EMIT textWaiting();
}

LoadResult::Status BackgroundLoad::status() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->status;
}

TextFormat BackgroundLoad::format() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->format;
}

bool BackgroundLoad::veryLongWord() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->veryLongWord;
}

std::optional<QString> BackgroundLoad::takePiece()
{
    std::optional<Shared::Piece> piece = m_shared->pieces.tryPop();
    if (!piece)
        return std::nullopt;
    m_takenBytes = piece->endByte;
    return std::move(piece->text);
}

double BackgroundLoad::progress() const
{
    qsizetype textBytes;
    {
        const std::lock_guard lock(m_shared->mutex);
        textBytes = m_shared->textBytes;
    }
    return textBytes > 0 ? double(m_takenBytes) / double(textBytes) : 1.0;
}

bool BackgroundLoad::allTaken() const
{
    return m_shared->pieces.drained();
}

namespace {

void runLoad(BackgroundLoad::Shared &s, const QString &path, std::stop_token stop, core::Wakeup &wake,
             WorkerWatch *watch)
{
    const auto decide = [&](LoadResult::Status status) {
        {
            const std::lock_guard lock(s.mutex);
            s.status = status;
            s.decided = true;
        }
        if (status != LoadResult::Status::Loaded)
            s.pieces.end();
        wake.wake();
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
        if (stop.stop_requested())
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
            if (stop.stop_requested())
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
        const std::lock_guard lock(s.mutex);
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
        if (next.text.isEmpty())
            continue;
        if (!s.pieces.push(std::move(next), stop))
            return;
        wake.wake();
    }
}

} // namespace

struct BackgroundSave::Shared
{
    const std::atomic<bool> cancelled{false}; // for the watch: a save runs to its end
    std::mutex mutex;
    bool ended = false;
    std::optional<TextFormat> result;
};

namespace {
std::shared_ptr<const TextSlices> wholeText(QString text)
{
    auto slices = std::make_shared<TextSlices>();
    slices->append(std::move(text));
    slices->finish();
    return slices;
}
} // namespace

BackgroundSave::BackgroundSave(const QString &path, std::unique_ptr<DocumentTextTaker> taker,
                               const TextFormat &format, std::optional<QFileDevice::Permissions> newFileMode,
                               QObject *parent, std::shared_ptr<WorkerWatch> watch) :
    BackgroundSave(path, taker->slices(), taker->emptyText(), std::move(taker), format, newFileMode, parent,
                   std::move(watch))
{
}

BackgroundSave::BackgroundSave(const QString &path, QString text, const TextFormat &format,
                               std::optional<QFileDevice::Permissions> newFileMode, QObject *parent,
                               std::shared_ptr<WorkerWatch> watch) :
    BackgroundSave(path, wholeText(text), text.isEmpty(), nullptr, format, newFileMode, parent, std::move(watch))
{
}

BackgroundSave::BackgroundSave(const QString &path, std::shared_ptr<const TextSlices> text, bool emptyText,
                               std::unique_ptr<DocumentTextTaker> &&taker, const TextFormat &format,
                               std::optional<QFileDevice::Permissions> newFileMode, QObject *parent,
                               std::shared_ptr<WorkerWatch> watch) :
    QObject(parent),
    m_taker(std::move(taker)),
    m_text(std::move(text)),
    m_shared(std::make_unique<Shared>()),
    m_watch(started(std::move(watch))),
    m_wakeup([this] {
        if (ended())
            Q_EMIT done();
    }),
    // The stop is never looked at: a save runs to its end.
    m_worker([this, path, slices = m_text.get(), emptyText, format, newFileMode](std::stop_token) {
        int piece = 0;
        const auto written = saveTextSlices(
            path, [slices](qsizetype i) { return slices->wait(i); }, emptyText, format,
            [&](QByteArrayView bytes, const core::PieceWriter &write) {
                if (m_watch)
                    m_watch->reached(WorkerWatch::Kind::Save, piece, m_shared->cancelled);
                ++piece;
                return write(bytes);
            },
            newFileMode, core::Links::Follow, [slices] { return !slices->isAbandoned(); });
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->result = written;
            m_shared->ended = true;
        }
        m_wakeup.wake();
        if (m_watch)
            m_watch->ended();
    })
{
    if (m_taker)
        m_taker->start();
}

BackgroundSave::~BackgroundSave()
{
    wait();
}

void BackgroundSave::wait()
{
    if (m_taker)
        m_taker->finishNow();
    m_worker.join();
}

bool BackgroundSave::ended() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

std::optional<TextFormat> BackgroundSave::result() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended ? m_shared->result : std::nullopt;
}

} // namespace text

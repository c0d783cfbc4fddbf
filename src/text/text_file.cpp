#include "text_file.h"

#include "core/file_io.h"
#include "core/size_bounds.h"
#include "core/worker.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>

namespace text {
namespace {

// Counts a file's bytes and line ends (as lineEnds() does) as it is written, piece by piece.
class OpenableBound
{
public:
    // False once the file would be larger than a text file that opens.
    bool add(QByteArrayView piece)
    {
        m_bytes += piece.size();
        // A CR LF cut between two pieces is one line end, which each piece counts as one.
        m_ends += lineEnds(piece) - (m_lastWasCr && !piece.isEmpty() && piece.front() == '\n');
        if (!piece.isEmpty())
            m_lastWasCr = piece.back() == '\r';
        return m_bytes <= core::maxTextFileBytes && m_ends < core::maxTextLines;
    }

private:
    qint64 m_bytes = 0;
    qint64 m_ends = 0;
    bool m_lastWasCr = false;
};

// Encoding and writing take about as long each for a large text, so a worker encodes while
// this thread writes; a few pieces wait between them at most, and their buffers go back to the
// encoder to be filled again. The pieces reach `write` in the same order and the same cuts as
// encodeSlices gives them.
Encoded encodeWhileWriting(const SliceSource &slice, const EncodePlan &plan, const core::PieceWriter &write)
{
    constexpr size_t kWaiting = 4;
    struct Queued
    {
        QByteArray buffer;
        qsizetype size;
    };
    core::BoundedQueue<Queued> full(kWaiting);
    core::BoundedQueue<QByteArray> spare(kWaiting + 1);
    Encoded encoded;
    bool writeFailed = false;
    {
        core::Worker encoder([&](std::stop_token stop) {
            encoded = encodeSlices(slice, plan, [&](QByteArray &buffer, qsizetype size) {
                if (!full.push({std::move(buffer), size}, stop))
                    return false; // the write failed
                buffer = spare.tryPop().value_or(QByteArray());
                return true;
            });
            full.end();
        });
        while (std::optional<Queued> piece = full.pop()) {
            if (!write(QByteArrayView(piece->buffer.constData(), piece->size))) {
                writeFailed = true;
                full.close();
                break;
            }
            spare.pushNewest(std::move(piece->buffer));
        }
        encoder.join();
    }
    if (writeFailed)
        encoded.outcome = Encoded::WriteFailed;
    return encoded;
}

// A text of more than one piece is encoded while it is written.
Encoded encodeAndWrite(const SliceSource &slice, const EncodePlan &plan, const core::PieceWriter &write)
{
    const std::optional<QStringView> first = slice(0);
    if (first && first->size() > kEncodePiece)
        return encodeWhileWriting(slice, plan, write);
    return encodeSlices(slice, plan, write);
}

} // namespace

LoadResult loadTextFile(const QString &path, core::Links links)
{
    LoadResult result;
    // A refused link is unreadable even when it leads nowhere, as a save refuses it too.
    if (links == core::Links::Refuse && QFileInfo(path).isSymLink()) {
        result.status = LoadResult::Status::Unreadable;
        return result;
    }
    if (!QFileInfo::exists(path)) {
        result.status = LoadResult::Status::Missing;
        return result;
    }
    const auto bytes = core::readFile(path, core::maxTextFileBytes, links);
    // The editor's memory grows with the lines as much as with the bytes.
    if (!bytes || lineEnds(*bytes) >= core::maxTextLines) {
        result.status = LoadResult::Status::Unreadable;
        return result;
    }
    auto loaded = decodeText(*bytes);
    if (!loaded) {
        result.status = LoadResult::Status::NotText;
        return result;
    }
    result.status = LoadResult::Status::Loaded;
    result.content = std::move(*loaded);
    return result;
}

std::optional<TextFormat> saveTextFile(const QString &path, QStringView text, const TextFormat &format,
                                       std::optional<QFileDevice::Permissions> newFileMode, core::Links links)
{
    return saveTextSlices(path, oneSlice(text), text.isEmpty(), format, {}, newFileMode, links);
}

std::optional<TextFormat> saveTextSlices(const QString &path, const SliceSource &slice, bool emptyText,
                                         const TextFormat &format, const WriteWrapper &wrap,
                                         std::optional<QFileDevice::Permissions> newFileMode,
                                         core::Links links, const std::function<bool()> &whole)
{
    return encodeInFormat(emptyText, format, [&](const EncodePlan &plan) {
        Encoded pieces{Encoded::WriteFailed};
        const bool saved = core::saveFileInPieces(
            path,
            [&](const core::PieceWriter &write) {
                // A text the loader would refuse is not written, so whatever is saved opens again.
                OpenableBound bound;
                const core::PieceWriter bounded = [&](QByteArrayView piece) {
                    return bound.add(piece) && write(piece);
                };
                if (wrap) {
                    pieces = encodeAndWrite(slice, plan,
                                            [&](QByteArrayView piece) { return wrap(piece, bounded); });
                } else {
                    pieces = encodeAndWrite(slice, plan, bounded);
                }
                if (pieces.outcome == Encoded::Done && whole && !whole())
                    pieces.outcome = Encoded::WriteFailed;
                return pieces.outcome == Encoded::Done;
            },
            newFileMode, links);
        if (!saved && pieces.outcome == Encoded::Done)
            pieces.outcome = Encoded::WriteFailed; // the file could not be put in place
        return pieces;
    });
}

} // namespace text

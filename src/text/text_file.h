#pragma once

#include "core/file_io.h"
#include "text_codec.h"
#include "text_format.h"

#include <functional>
#include <optional>

// How the notes window and the editor read and write a whole text file, so that saving an
// unchanged text gives back the file byte for byte: all or nothing, within the sizes a text
// file may have. No widgets here.
namespace text {

struct LoadResult
{
    enum class Status { Loaded, Missing, Unreadable, NotText };
    Status status = Status::Missing;
    LoadedText content; // when Loaded
};
// A file above core::maxTextFileBytes is Unreadable without being read; so is one of
// core::maxTextLines lines or more.
LoadResult loadTextFile(const QString &path, core::Links links = core::Links::Refuse);
// Replaces the file atomically, writing the bytes as they are made (a large text needs no
// second whole copy in memory); nullopt when that failed (the old file is then as it was),
// otherwise the format now on disk.
// A new file gets newFileMode (nullopt: the umask's default).
std::optional<TextFormat>
saveTextFile(const QString &path, QStringView text, const TextFormat &format,
             std::optional<QFileDevice::Permissions> newFileMode = core::privateFileMode,
             core::Links links = core::Links::Refuse);

// The same for a text that arrives in slices (SliceSource). Slices are asked for again from the
// first when Windows-1252 cannot carry the text. `emptyText` tells whether the whole text is
// empty (a 0-byte file then stays without a final line end). `write` wraps each piece's write
// (a test can hold the save there). `whole`, asked once the last slice is written and before
// the file is put in place, fails the save when it says the slices were not the whole text.
using WriteWrapper = std::function<bool(QByteArrayView piece, const core::PieceWriter &write)>;
std::optional<TextFormat>
saveTextSlices(const QString &path, const SliceSource &slice, bool emptyText, const TextFormat &format,
               const WriteWrapper &write = {},
               std::optional<QFileDevice::Permissions> newFileMode = core::privateFileMode,
               core::Links links = core::Links::Refuse, const std::function<bool()> &whole = {});

} // namespace text

// The record reader on any bytes: every kind of read until the end, without a crash or hang;
// and what it reads as text, written again, reads back the same.
#include "core/record_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    core::RecordReader reader = core::RecordReader::fromBytes(bytes);
    unsigned which = size ? data[0] : 0;
    for (int guard = 0; guard <= int(size) + 1; ++guard) {
        switch (which++ % 2) {
        case 0: {
            const auto text = reader.readText();
            if (!text)
                return 0;
            // A text the writer accepts comes back unchanged, once its ends are trimmed of blanks.
            QString trimmed = *text;
            while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
                trimmed.remove(0, 1);
            while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
                trimmed.chop(1);
            core::RecordWriter writer;
            if (writer.writeText(trimmed)) {
                const auto again = core::RecordReader::fromBytes(writer.bytes()).readText();
                if (!again || *again != trimmed)
                    __builtin_trap();
            }
            break;
        }
        default:
            if (!reader.readValue())
                return 0;
        }
    }
    if (!reader.atEnd())
        __builtin_trap(); // every read consumes at least one character
    return 0;
}

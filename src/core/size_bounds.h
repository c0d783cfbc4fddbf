#pragma once

#include <QtGlobal>

// Upper bounds on the size of a file kovra reads, checked before reading it, so a huge or
// hostile file in the data folder cannot exhaust memory. Each lies above anything the program
// itself writes there.
namespace core {

// The notes and the editor. Shown in the editor, a text costs about ten times its size in
// memory with lines of 60 characters (100 MB: 0.97 GB resident; 256 MB: 2.4 GB), so 256 MiB
// stays within a usual 8 GB machine and far below QTextDocument's int positions.
inline constexpr qint64 maxTextFileBytes = qint64(256) << 20;
// Each line costs the editor about 430 bytes however short it is (10 MB of empty lines: 2.2 GB),
// so the number of lines is bounded too: 4 Mi lines take about 1.8 GB.
inline constexpr qint64 maxTextLines = qint64(4) << 20;

// Every record file: the password, the catalogue, the word lists, the high scores and the
// organiser's lists. Typed items are at most 32767 characters (a line edit's limit), so the
// largest of them, a word list of 100, is about 3.3 MB; the record writer refuses ("kan inte
// sparas") a file that would be larger than this, so whatever it writes reads back.
inline constexpr qint64 maxRecordFileBytes = qint64(16) << 20;

} // namespace core

#pragma once

#include <QtGlobal>

// Upper bounds on the size of a file kovra reads, checked before reading it, so a huge or
// hostile file in the data folder cannot exhaust memory. Each lies above anything the program
// itself writes there.
namespace core {

// The notes and the editor: a text this large still fits QTextDocument's int positions and
// the memory of a usual desktop machine.
inline constexpr qint64 maxTextFileBytes = qint64(512) << 20;

} // namespace core

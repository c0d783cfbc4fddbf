#pragma once

#include <QString>

namespace vocab {

// What happened to a step of the builder or the test; the windows show it in their info line.
enum class Outcome {
    Done,
    NameRefused, // "välj annat namn"
    Full,        // "full"
    NotStorable, // "kan inte sparas"
    FileDamaged, // "fel i filen": missing, unreadable or damaged
    Failed,      // "fel": a write failed, or nothing to open
};
// The info text of an outcome; empty for Done.
QString messageFor(Outcome outcome);

} // namespace vocab

/*
 * Gives the info text for each outcome; Done yields an empty string, and so does a value outside
 * the enumerators, which falls through to the last return.
 */
#include "outcome.h"

#include "core/messages.h"

namespace vocab {

QString messageFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return {};
    case Outcome::NameRefused:
        return core::messages::nameRefused;
    case Outcome::Full:
        return core::messages::full;
    case Outcome::NotStorable:
        return core::messages::unstorable;
    case Outcome::FileDamaged:
        return core::messages::damaged;
    case Outcome::Failed:
        return core::messages::failed;
    }
    return {};
}

} // namespace vocab

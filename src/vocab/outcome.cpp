#include "outcome.h"

namespace vocab {

QString messageFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return {};
    case Outcome::NameRefused:
        return QStringLiteral("välj annat namn");
    case Outcome::Full:
        return QStringLiteral("full");
    case Outcome::NotStorable:
        return QStringLiteral("kan inte sparas");
    case Outcome::FileDamaged:
        return QStringLiteral("fel i filen");
    case Outcome::Failed:
        return QStringLiteral("fel");
    }
    return {};
}

} // namespace vocab

#pragma once

#include "card_game.h"

#include <QPixmap>

namespace cards {

// The picture of a suit, 22 x 23 pixels on a transparent background: red hearts and
// diamonds, black spades and clubs.
QPixmap suitPicture(Suit suit);

} // namespace cards

/*
 * Shifts a password's characters up by one Windows-1252 code, either as a string or inside a line
 * edit.
 */
#include "password_scrambler.h"

#include "core/cp1252.h"

#include <QLineEdit>

namespace shell {

std::optional<QString> scramble(QStringView text)
{
    auto codes = core::cp1252::encode(text);
    if (!codes)
        return std::nullopt;
    for (char &code : *codes) {
        // Going through unsigned char keeps codes above 127 positive: ö is 246 and becomes 247,
        // while ÿ, 255, gives 256 and is refused.
        const int shifted = static_cast<unsigned char>(code) + kScramblerShift;
        if (shifted > 255)
            return std::nullopt;
        code = char(shifted);
    }
    return core::cp1252::decode(*codes);
}

bool scrambleInPlace(QLineEdit *box)
{
    const auto scrambled = scramble(box->text());
    if (!scrambled)
        return false;
    for (qsizetype i = 0; i < scrambled->size(); ++i) {
        box->setSelection(int(i), 1);
        box->insert(scrambled->at(i));
    }
    return true;
}

} // namespace shell

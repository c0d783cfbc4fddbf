#include "password_scrambler.h"

#include "core/cp1252.h"

#include <QLineEdit>

namespace shell {

std::optional<QString> scramble(QStringView text)
{
    QByteArray codes;
    codes.reserve(text.size());
    for (QChar c : text) {
        const int code = core::cp1252::codeOf(c);
        if (code < 0 || code + kScramblerShift > 255)
            return std::nullopt;
        codes.append(char(code + kScramblerShift));
    }
    return core::cp1252::decode(codes);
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

/*
 * Gives a value as caption text or as a number; an empty value counts as "" and as 0.
 */
#include "value.h"

#include "number_text.h"

namespace core {

QString Value::toText() const
{
    if (isNumber())
        return numberToText(number());
    if (isText())
        return text();
    return {};
}

std::optional<double> Value::toNumber() const
{
    if (isNumber())
        return number();
    if (isText())
        return strictNumber(text());
    return 0.0;
}

} // namespace core

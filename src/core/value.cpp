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

bool Value::numberEquals(double n) const
{
    const auto mine = toNumber();
    return mine && *mine == n;
}

bool Value::equals(const Value &other) const
{
    if (isEmpty() && other.isEmpty())
        return true;
    if (isEmpty() || other.isEmpty()) {
        const Value &v = isEmpty() ? other : *this;
        return v.isNumber() ? v.number() == 0 : v.text().isEmpty();
    }
    if (isNumber() && other.isNumber())
        return number() == other.number();
    if (isText() && other.isText())
        return text() == other.text();
    return false;
}

std::optional<Value> Value::plus(const Value &other) const
{
    if (isEmpty() && other.isEmpty())
        return Value(0.0);
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    if (isText() && other.isText())
        return Value(text() + other.text());
    const auto a = toNumber();
    const auto b = other.toNumber();
    if (!a || !b)
        return std::nullopt;
    return Value(*a + *b);
}

} // namespace core

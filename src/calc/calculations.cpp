/*
 * Plain double arithmetic sits below, and the text wrappers feed it: they pass each box's text
 * through core::leadingNumber and hand the sum to resultText for a caption. A zero divisor is not
 * stopped on the way; it travels on as infinity or NaN until resultText turns it into the failure
 * text.
 */
#include "calculations.h"

#include "core/messages.h"
#include "core/number_text.h"

#include <cmath>

namespace calc {

double cigaretteCost(double packPrice, double perDay, double days)
{
    return packPrice / 20 * perDay * days;
}

double spiritCentilitres(double percent, double amount)
{
    return amount * percent / 40;
}

double ypkFactor(double percent, double amount, double price)
{
    // With 5.3, 50 and 20: 50 * 5.3 / 40 = 6.625, / 20 * 10 = 3.3125.
    return amount * percent / 40 / price * 10;
}

QString resultText(double result)
{
    return std::isfinite(result) ? core::numberToText(result) : core::messages::failed;
}

QString cigaretteCostText(const QString &packPrice, const QString &perDay, const QString &days)
{
    return resultText(cigaretteCost(core::leadingNumber(packPrice), core::leadingNumber(perDay),
                                    core::leadingNumber(days)));
}

QString spiritCentilitresText(const QString &percent, const QString &amount)
{
    return resultText(spiritCentilitres(core::leadingNumber(percent), core::leadingNumber(amount)));
}

QString ypkFactorText(const QString &percent, const QString &amount, const QString &price)
{
    return resultText(
        ypkFactor(core::leadingNumber(percent), core::leadingNumber(amount), core::leadingNumber(price)));
}

} // namespace calc

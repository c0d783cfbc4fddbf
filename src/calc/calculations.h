#pragma once

#include <QString>

// The two calculators' sums, in double precision and in the order given (left to right).
namespace calc {

// Pack price / 20 (one cigarette), times cigarettes a day, times days.
double cigaretteCost(double packPrice, double perDay, double days);
// The amount as centilitres of 40 % spirit: amount * percent / 40.
double spiritCentilitres(double percent, double amount);
// How many of those centilitres 10 kronor buy: amount * percent / 40 / price * 10.
double ypkFactor(double percent, double amount, double price);

// The caption of a result: numberToText, or "fel" for a division by zero or an overflow.
QString resultText(double result);

// The calculations as the windows run them, from the texts typed into their boxes.
QString cigaretteCostText(const QString &packPrice, const QString &perDay, const QString &days);
QString spiritCentilitresText(const QString &percent, const QString &amount);
QString ypkFactorText(const QString &percent, const QString &amount, const QString &price);

} // namespace calc

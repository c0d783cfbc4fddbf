#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Conversions between numbers and the texts the windows show or store. The decimal mark is
// always "." so that captions, files and the strict reader agree on every desktop.
namespace core {

// Lenient: the number a typed text begins with (blanks anywhere ignored), 0 if none.
double leadingNumber(QStringView text);
// Strict: the whole text (blanks around allowed) must be a number; nullopt otherwise.
std::optional<double> strictNumber(QStringView text);
// Caption form: at most 15 significant digits, "E+nn" notation outside 1E-04 .. 1E+14.
QString numberToText(double value);
QString integerToText(int16_t value);
double wholePart(double value);
// File form: a blank or "-", then the digits.
QString numberToSignedText(double value);

// True when the text is a number by the record reader's grammar: sign, digits with an optional
// ".", optional exponent. Sets value when given.
bool parseNumberItem(QStringView text, double *value = nullptr);
// True when the text has the grammar's form, also where its value exceeds a double (1e999).
bool hasNumberForm(QStringView text);

} // namespace core

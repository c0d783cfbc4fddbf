#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace core {

// One item of a record file, or one slot of a window's table: empty, a number or a text.
class Value
{
public:
    Value() = default;
    Value(double number) : m_data(number) {}
    Value(int number) : m_data(double(number)) {}
    Value(const QString &text) : m_data(text) {}
    Value(const char16_t *text) : m_data(QString::fromUtf16(text)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isNumber() const { return std::holds_alternative<double>(m_data); }
    bool isText() const { return std::holds_alternative<QString>(m_data); }

    QString toText() const;
    // nullopt for a text that is not a number.
    std::optional<double> toNumber() const;

    bool textEquals(const QString &text) const { return toText() == text; }

    double number() const { return std::get<double>(m_data); }
    const QString &text() const { return std::get<QString>(m_data); }

    friend bool operator==(const Value &a, const Value &b) { return a.m_data == b.m_data; }

private:
    std::variant<std::monostate, double, QString> m_data;
};

} // namespace core

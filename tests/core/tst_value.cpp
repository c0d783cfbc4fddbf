#include "core/value.h"

#include <QTest>

using core::Value;

Q_DECLARE_METATYPE(core::Value)

namespace {
const Value kEmpty;
Value text(const char *s)
{
    return Value(QString::fromUtf8(s));
}
} // namespace

class TestValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversions_data();
    void conversions();
    void equals_data();
    void equals();
    void textEquals_data();
    void textEquals();
    void numberEquals_data();
    void numberEquals();
    void plus_data();
    void plus();
};

void TestValue::conversions_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("asText");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("asNumber");
    QTest::addRow("empty") << kEmpty << true << "" << true << 0.0;
    QTest::addRow("number") << Value(577.5) << false << "577.5" << true << 577.5;
    QTest::addRow("number zero") << Value(0) << false << "0" << true << 0.0;
    QTest::addRow("text of a number") << text(" 12 ") << false << " 12 " << true << 12.0;
    QTest::addRow("text not a number") << text("abc") << false << "abc" << false << 0.0;
    QTest::addRow("empty text") << text("") << false << "" << false << 0.0;
}

void TestValue::conversions()
{
    QFETCH(Value, value);
    QFETCH(bool, empty);
    QFETCH(QString, asText);
    QFETCH(bool, isNumber);
    QFETCH(double, asNumber);
    QCOMPARE(value.isEmpty(), empty);
    QCOMPARE(value.toText(), asText);
    QCOMPARE(value.toNumber().has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*value.toNumber(), asNumber);
}

void TestValue::equals_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("expected");
    QTest::addRow("empty, empty") << kEmpty << kEmpty << true;
    QTest::addRow("empty, 0") << kEmpty << Value(0) << true;
    QTest::addRow("empty, -0") << kEmpty << Value(-0.0) << true;
    QTest::addRow("empty, 1") << kEmpty << Value(1) << false;
    QTest::addRow("empty, empty text") << kEmpty << text("") << true;
    QTest::addRow("empty, text") << kEmpty << text("a") << false;
    QTest::addRow("empty, text 0") << kEmpty << text("0") << false;
    QTest::addRow("3, 3") << Value(3) << Value(3.0) << true;
    QTest::addRow("3, 4") << Value(3) << Value(4) << false;
    QTest::addRow("text, same text") << text("Abc") << text("Abc") << true;
    QTest::addRow("text, other case") << text("Abc") << text("abc") << false;
    QTest::addRow("text, trailing blank") << text("a") << text("a ") << false;
    QTest::addRow("0, empty text") << Value(0) << text("") << false;
    QTest::addRow("3, text 3") << Value(3) << text("3") << false;
}

void TestValue::equals()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(bool, expected);
    QCOMPARE(a.equals(b), expected);
    QCOMPARE(b.equals(a), expected);
}

void TestValue::textEquals_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("expected");
    QTest::addRow("number 3, 3") << Value(3) << "3" << true;
    QTest::addRow("number 3, 03") << Value(3) << "03" << false;
    QTest::addRow("number 3, 3.0") << Value(3) << "3.0" << false;
    QTest::addRow("number 0.5, .5") << Value(0.5) << ".5" << false;
    QTest::addRow("text, same") << text("hus") << "hus" << true;
    QTest::addRow("text, other case") << text("hus") << "Hus" << false;
    QTest::addRow("text å, same") << Value(QStringLiteral(u"år")) << QStringLiteral(u"år") << true;
    QTest::addRow("empty, empty text") << kEmpty << "" << true;
    QTest::addRow("empty, 0") << kEmpty << "0" << false;
}

void TestValue::textEquals()
{
    QFETCH(Value, value);
    QFETCH(QString, other);
    QFETCH(bool, expected);
    QCOMPARE(value.textEquals(other), expected);
}

void TestValue::numberEquals_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("expected");
    QTest::addRow("empty, 0") << kEmpty << 0.0 << true;
    QTest::addRow("empty, 1") << kEmpty << 1.0 << false;
    QTest::addRow("number, same") << Value(7) << 7.0 << true;
    QTest::addRow("number, other") << Value(7) << 8.0 << false;
    QTest::addRow("text number, same") << text("007") << 7.0 << true;
    QTest::addRow("text not a number, 0") << text("abc") << 0.0 << false;
    QTest::addRow("empty text, 0") << text("") << 0.0 << false;
}

void TestValue::numberEquals()
{
    QFETCH(Value, value);
    QFETCH(double, number);
    QFETCH(bool, expected);
    QCOMPARE(value.numberEquals(number), expected);
}

void TestValue::plus_data()
{
    QTest::addColumn<Value>("a");
    QTest::addColumn<Value>("b");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Value>("expected");
    QTest::addRow("empty + empty") << kEmpty << kEmpty << true << Value(0);
    QTest::addRow("empty + number") << kEmpty << Value(1) << true << Value(1);
    QTest::addRow("number + empty") << Value(1) << kEmpty << true << Value(1);
    QTest::addRow("empty + text") << kEmpty << text("a") << true << text("a");
    QTest::addRow("text + empty") << text("a") << kEmpty << true << text("a");
    QTest::addRow("number + number") << Value(2.5) << Value(4) << true << Value(6.5);
    QTest::addRow("text + text, left first") << text("/ ") << text(" 5") << true << text("/  5");
    QTest::addRow("number texts concatenate") << text("3") << text("4") << true << text("34");
    QTest::addRow("number + number text") << Value(3) << text(" 4 ") << true << Value(7);
    QTest::addRow("number text + number") << text("4") << Value(3) << true << Value(7);
    QTest::addRow("number + other text") << Value(3) << text("abc") << false << kEmpty;
    QTest::addRow("other text + number") << text("abc") << Value(3) << false << kEmpty;
    QTest::addRow("number + empty text") << Value(3) << text("") << false << kEmpty;
}

void TestValue::plus()
{
    QFETCH(Value, a);
    QFETCH(Value, b);
    QFETCH(bool, ok);
    QFETCH(Value, expected);
    const auto sum = a.plus(b);
    QCOMPARE(sum.has_value(), ok);
    if (ok)
        QVERIFY2(*sum == expected, qPrintable(sum->toText()));
}

QTEST_APPLESS_MAIN(TestValue)
#include "tst_value.moc"

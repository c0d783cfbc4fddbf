/*
 * Checks how a Value reports emptiness, text and number, and how it compares with a string. Both
 * tests are driven by tables: a _data method adds columns and rows, and QtTest then runs the
 * method of the same name once per row, where QFETCH reads the columns back by name and type.
 */
#include "core/value.h"

#include <QTest>

using core::Value;

// Test columns pass through QVariant, so the type is made known to the metatype system for
// addColumn and QFETCH.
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
    void textEquals_data();
    void textEquals();
};

void TestValue::conversions_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("asText");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("asNumber");
    // The empty value reads as the number 0, while the empty text in the last row has no number.
    QTest::addRow("empty") << kEmpty << true << "" << true << 0.0;
    QTest::addRow("number") << Value(577.5) << false << "577.5" << true << 577.5;
    QTest::addRow("number zero") << Value(0) << false << "0" << true << 0.0;
    // Outer spaces are skipped for the number but kept in the text.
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
    // An empty optional must not be dereferenced, so rows without a number stop here.
    if (isNumber)
        QCOMPARE(*value.toNumber(), asNumber);
}

void TestValue::textEquals_data()
{
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("expected");
    QTest::addRow("number 3, 3") << Value(3) << "3" << true;
    // The number is compared through its own text: 3 gives "3", so "03" and "3.0" differ although
    // they are equal as numbers.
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

QTEST_APPLESS_MAIN(TestValue)
#include "tst_value.moc"

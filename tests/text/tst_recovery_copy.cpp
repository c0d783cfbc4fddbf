/*
 * Checks that a recovery copy written to disk and parsed again gives the same fields, and that
 * damaged bytes give either nothing or the parts still readable. Both data tables start from one
 * sample copy: the round-trip rows vary its fields, while the damage rows edit the bytes it was
 * written as. Those edits search for exact header lines, so the sample's values and the search
 * strings have to change together.
 */
#include "core/file_io.h"
#include "text/recovery_copy.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using text::Encoding;
using text::FinalLineEnd;
using text::LineEnd;
using text::RecoveryCopy;
using text::TextFormat;

// QTest::addColumn and QFETCH carry these types through QVariant, which needs them declared as
// metatypes.
Q_DECLARE_METATYPE(text::RecoveryCopy)
Q_DECLARE_METATYPE(std::optional<text::RecoveryCopy>)

namespace {
// The cast comes before the shift because 1 << 40 would overflow a 32-bit int.
constexpr qint64 kAnySize = qint64(1) << 40;
RecoveryCopy editorCopy()
{
    RecoveryCopy c;
    c.window = QStringLiteral("skriva");
    c.time = QDateTime(QDate(2026, 12, 24), QTime(7, 5, 30, 250), Qt::UTC);
    // The line break, equals sign and percent sign would upset a header of key=value lines if the
    // path went in as it stands.
    c.path = QStringLiteral("/tmp/å b/x=1\n%.txt");
    c.format = TextFormat{Encoding::Utf8, true, LineEnd::Lf, FinalLineEnd::Absent};
    c.loaded = text::FileStamp{1234, 1766559930250};
    // The text holds a blank line and a line shaped like a header field, so a parser that read
    // fields past the header's end would change the window.
    c.text = QStringLiteral("rad ett\nå\u00A0€ 😀\n\nkovra osparat 1\nwindow=notepad\n");
    return c;
}

// A failure comes back as marker bytes, leaving the caller's own checks to report it.
QByteArray written(const RecoveryCopy &c)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.kovra"));
    if (!text::writeRecoveryCopy(path, c))
        return QByteArray("<not written>");
    return core::readFile(path, kAnySize).value_or(QByteArray("<unread>"));
}

// A failed QCOMPARE returns from this helper only. The has_value checks come before the
// dereferences, so a missing optional in got ends the comparison there.
void compareCopies(const RecoveryCopy &got, const RecoveryCopy &want)
{
    QCOMPARE(got.window, want.window);
    QCOMPARE(got.time, want.time);
    QCOMPARE(got.path, want.path);
    QCOMPARE(got.format.has_value(), want.format.has_value());
    if (want.format)
        QVERIFY(*got.format == *want.format);
    QCOMPARE(got.loaded.has_value(), want.loaded.has_value());
    if (want.loaded)
        QVERIFY(*got.loaded == *want.loaded);
    QCOMPARE(got.text, want.text);
}
} // namespace

// The recovery copy's file: everything the windows need comes back, a damaged one as far as it
// reads.
class TestRecoveryCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void damaged_data();
    void damaged();
    void largeTextInPieces();
    void privateFile();
};

void TestRecoveryCopy::roundTrip_data()
{
    QTest::addColumn<RecoveryCopy>("copy");
    const RecoveryCopy editor = editorCopy();
    QTest::addRow("editor: every field, a path with a line break") << editor;

    RecoveryCopy notes;
    notes.window = QStringLiteral("notepad");
    notes.time = editor.time;
    notes.format = TextFormat{};
    notes.text = QStringLiteral("a");
    QTest::addRow("notes: no path, no stamp") << notes;

    for (auto f : {FinalLineEnd::Present, FinalLineEnd::Absent, FinalLineEnd::EmptyFile}) {
        for (auto l : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
            RecoveryCopy c = notes;
            c.format = TextFormat{Encoding::Windows1252, false, l, f};
            QTest::addRow("Windows-1252, line end %d, final %d", int(l), int(f)) << c;
        }
    }

    RecoveryCopy empty;
    empty.window = QStringLiteral("skriva");
    QTest::addRow("new text, empty, nothing known") << empty;

    RecoveryCopy blockSeparators = notes;
    blockSeparators.text = QStringLiteral("a\u2029b\u2029");
    QTest::addRow("the box's block separators") << blockSeparators;
}

void TestRecoveryCopy::roundTrip()
{
    QFETCH(RecoveryCopy, copy);
    const auto back = text::parseRecoveryCopy(written(copy));
    QVERIFY(back);
    RecoveryCopy want = copy;
    want.text.replace(QChar(0x2029), u'\n');
    compareCopies(*back, want);
}

void TestRecoveryCopy::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<RecoveryCopy>>("expected");

    const QByteArray whole = written(editorCopy());
    // The first blank line ends the header, and the text starts right after its two line feeds.
    const qsizetype textAt = whole.indexOf("\n\n") + 2;

    QTest::addRow("empty") << QByteArray() << std::optional<RecoveryCopy>();
    QTest::addRow("another file") << QByteArray("abc\r\n") << std::optional<RecoveryCopy>();
    QTest::addRow("header cut off") << whole.first(textAt - 20) << std::optional<RecoveryCopy>();

    RecoveryCopy cut = editorCopy();
    // Each byte of the cut character is shown as a replacement character.
    cut.text = QStringLiteral("rad ett\nå\u00A0€ ") + QString(2, QChar(0xFFFD));
    // The prefix is 16 bytes in UTF-8, and 2 more take half of the four-byte emoji, hence two
    // replacement characters.
    QTest::addRow("text cut inside a character")
        << whole.first(textAt + QByteArray("rad ett\nå\xc2\xa0€ ").size() + 2) << std::optional(cut);

    // A bad encoding or bom value falls back to Windows-1252 and no BOM while the good line-end
    // fields stay. A negative size drops the whole stamp.
    RecoveryCopy badLines = editorCopy();
    badLines.format = TextFormat{Encoding::Windows1252, false, LineEnd::Lf, FinalLineEnd::Absent};
    badLines.loaded.reset();
    badLines.time = QDateTime();
    QByteArray bad = whole;
    bad.replace("encoding=utf-8", "encoding=ebcdic");
    bad.replace("size=1234", "size=-5");
    bad.replace("time=2026", "time=x2026");
    bad.replace("bom=1", "bom=yes");
    bad.insert(bad.indexOf('\n') + 1, "no equals sign\n=\nfuture=1\n");
    QTest::addRow("unknown and bad lines left out") << bad << std::optional(badLines);

    RecoveryCopy noFormat = editorCopy();
    noFormat.format.reset();
    QByteArray lost = whole;
    for (const char *key : {"encoding=utf-8\n", "bom=1\n", "line-end=lf\n", "final-line-end=absent\n"})
        lost.replace(key, "");
    QTest::addRow("format lines missing") << lost << std::optional(noFormat);

    RecoveryCopy notUtf8 = editorCopy();
    notUtf8.text = QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b");
    // The literal is split because b is a hex digit and would otherwise join the \xff escape.
    QTest::addRow("text not UTF-8") << whole.first(textAt) + "a\xff" "b" << std::optional(notUtf8);
}

void TestRecoveryCopy::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<RecoveryCopy>, expected);
    const auto got = text::parseRecoveryCopy(bytes);
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        compareCopies(*got, *expected);
}

// Written in pieces, a pair of surrogates across a piece's end stays whole.
void TestRecoveryCopy::largeTextInPieces()
{
    RecoveryCopy c = editorCopy();
    // The emoji's first surrogate is at index 262143 and its second at 262144, so the pair
    // straddles the 256 * 1024 boundary.
    c.text = QString(256 * 1024 - 1, u'x') + QStringLiteral("😀") + QString(300000, u'y');
    const auto back = text::parseRecoveryCopy(written(c));
    QVERIFY(back);
    QCOMPARE(back->text, c.text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.kovra"));
    QVERIFY(text::writeRecoveryCopy(path, editorCopy()));
    const QByteArray before = core::readFile(path, kAnySize).value();
    QVERIFY(!text::writeRecoveryCopy(path, c, [] { return true; }));
    QCOMPARE(core::readFile(path, kAnySize).value(), before); // a cancelled write leaves the old copy
}

void TestRecoveryCopy::privateFile()
{
    // With the umask cleared, the mode tested is what the writer itself sets. The mask is
    // process-wide, so it is restored before any check can return early.
    const mode_t old = ::umask(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.kovra"));
    const bool ok = text::writeRecoveryCopy(path, editorCopy());
    ::umask(old);
    QVERIFY(ok);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask strips the file type bits from st_mode and keeps the permission and set-id bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
}

QTEST_GUILESS_MAIN(TestRecoveryCopy)
#include "tst_recovery_copy.moc"

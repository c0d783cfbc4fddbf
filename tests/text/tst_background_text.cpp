#include "core/size_bounds.h"
#include "held_workers.h"
#include "text/background_text.h"
#include "text/document_text.h"
#include "text/text_file.h"

#include <QDir>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

using text::BackgroundLoad;
using text::LoadResult;

namespace {

// `line` repeated to about `size` bytes, each copy ended by `lineEnd`.
QByteArray repeated(const QByteArray &line, const QByteArray &lineEnd, qsizetype size)
{
    // Whole copies only, so the result can pass size: "abc" with CR LF and size 12 gives three
    // copies, 15 bytes.
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += line + lineEnd;
    return bytes;
}

// Gives a null path when the write falls short. The file closes on return, so the bytes are out
// before a load opens it. A second call with the same name replaces the file.
QString write(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name = QStringLiteral("file.txt"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The whole text of a load, taken as the window takes it; a null string when it does not end.
QString takeAll(BackgroundLoad &load)
{
    QString text = QStringLiteral("");
    // Each poll drains the pieces that are ready before asking allTaken; events are handled
    // between polls, and qWaitFor gives up after its default five seconds.
    const bool ended = QTest::qWaitFor([&] {
        while (auto piece = load.takePiece())
            text += *piece;
        return load.allTaken();
    });
    return ended ? text : QString();
}

} // namespace

class TestBackgroundText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadGivesWhatDecodeGives_data();
    void loadGivesWhatDecodeGives();
    void loadFailures();
    void cancelledLoadLeavesNothingRunning();
    void slicesAreTheDocumentText_data();
    void slicesAreTheDocumentText();
    void saveFromSlices();
    void documentGoneBeforeItsTextFailsTheSave_data();
    void documentGoneBeforeItsTextFailsTheSave();
};

// The pieces of a load, joined, are the text that decoding the whole file gives; the cuts fall
// inside UTF-8 sequences, surrogate pairs and CR LF pairs.
void TestBackgroundText::loadGivesWhatDecodeGives_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::addRow("Windows-1252, CR LF") << repeated("r\xe4ksm\xf6rg\xe5s och kaffe", "\r\n", 700'000);
    QTest::addRow("UTF-8, a character of four bytes across every cut")
        << repeated("\xf0\x9f\x98\x80 \xc3\xa5\xc3\xa4\xc3\xb6", "\n", 900'000);
    QTest::addRow("UTF-8 with BOM, CR LF across cuts")
        << QByteArray("\xef\xbb\xbf") + repeated("\xe2\x82\xac", "\r\n", 600'000);
    QTest::addRow("lone CRs") << repeated("abc", "\r", 400'000);
    QTest::addRow("0 bytes") << QByteArray();
    QTest::addRow("BOM alone") << QByteArray("\xef\xbb\xbf");
    QTest::addRow("ASCII alone") << repeated("abc", "\r\n", 300'000);

    // A UTF-8 file is decoded as UTF-8 and checked in the same pass; a byte that is not UTF-8
    // after the first pieces makes the whole of it Windows-1252 all the same.
    const QByteArray utf8 = repeated("r\xc3\xa4ksm\xc3\xb6rg\xc3\xa5s", "\r\n", 600'000);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } faults[] = {
        {"a lone continuation byte", "\x80 och mer\r\n"},
        {"an overlong form", "\xc0\xaf och mer\r\n"},
        {"a surrogate", "\xed\xa0\x80 och mer\r\n"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80 och mer\r\n"},
        {"a sequence cut off at the end", "\xe2\x82"},
        {"a sequence cut off before the final line end", "\xf0\x9f\x98\r\n"},
    };
    for (const auto &f : faults)
        QTest::addRow("UTF-8 but for %s", f.what) << utf8 + f.bytes;
    QTest::addRow("UTF-8 ending in a whole sequence of four bytes") << utf8 + "\xf0\x9f\x98\x80";
    QTest::addRow("UTF-8 but for a byte in the first piece") << "\xe5" + utf8;
}

// Line ends are evened out on the joined text, since a piece may end between CR and LF. CR LF must
// be replaced before lone CR, or "a\r\nb" would become two line breaks.
void TestBackgroundText::loadGivesWhatDecodeGives()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    BackgroundLoad load(write(dir, file));
    // The spy connects after the load is constructed, so decided has to come later than the
    // constructor.
    QSignalSpy decided(&load, &BackgroundLoad::decided);
    QTRY_COMPARE(decided.count(), 1);
    QCOMPARE(load.status(), LoadResult::Status::Loaded);
    const auto whole = text::decodeText(file);
    QVERIFY(whole);
    QCOMPARE(load.format(), whole->format);
    QCOMPARE(load.veryLongWord(), whole->veryLongWord);
    // The pieces keep the file's line ends, which the box takes as line breaks.
    QCOMPARE(takeAll(load).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'),
             whole->text);
    QCOMPARE(load.progress(), 1.0);
}

void TestBackgroundText::loadFailures()
{
    QTemporaryDir dir;
    // The array is filled before the first load runs, so both written files must exist together;
    // hence the second has its own name. The zero byte comes last, after 300,000 bytes of plain
    // text, so a verdict on the beginning alone would miss it.
    const struct
    {
        QString path;
        LoadResult::Status status;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.txt")), LoadResult::Status::Missing},
        {dir.path(), LoadResult::Status::Unreadable},
        {QStringLiteral("/dev/zero"), LoadResult::Status::Unreadable},
        {write(dir, repeated("abc", "\r\n", 300'000) + '\0'), LoadResult::Status::NotText},
        // The editor's memory grows with the lines as much as with the bytes.
        {write(dir, QByteArray(core::maxTextLines, '\n'), QStringLiteral("lines.txt")), LoadResult::Status::Unreadable},
    };
    for (const auto &c : cases) {
        BackgroundLoad load(c.path);
        QSignalSpy decided(&load, &BackgroundLoad::decided);
        QTRY_COMPARE(decided.count(), 1);
        QCOMPARE(load.status(), c.status);
        // A failed load counts as taken and hands out nothing, so a loop like the one in takeAll
        // ends at once.
        QVERIFY(load.allTaken());
        QVERIFY(!load.takePiece());
    }
}

void TestBackgroundText::cancelledLoadLeavesNothingRunning()
{
    QTemporaryDir dir;
    const QString path = write(dir, repeated("ord och mening", "\r\n", 1'000'000));
    for (int piece : {0, 2}) {
        const auto workers = std::make_shared<HeldWorkers>();
        workers->holdLoadsAt(piece);
        {
            BackgroundLoad load(path, nullptr, workers);
            QTRY_COMPARE(workers->held(), 1);
            QCOMPARE(workers->running(), 1);
        }
        QCOMPARE(workers->held(), 0);
        QCOMPARE(workers->running(), 0);
    }
}

// A document's text taken in slices is what toRawText gives, whatever the size.
void TestBackgroundText::slicesAreTheDocumentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<bool>("finishNow"); // right after start(), as when the event loop ends

    QString emoji = QStringLiteral("a");
    while (emoji.size() < 700'000)
        emoji += QStringLiteral("\U0001F600\U0001F600 \u00A0x\n");
    QTest::addRow("small, at once") << QStringLiteral("rad 1\nrad\u00A02\n") << text::kTakeAtOnce << false;
    QTest::addRow("empty") << QString() << 0 << false;
    QTest::addRow("surrogate pairs and no-break spaces, in slices") << emoji << 0 << false;
    QTest::addRow("in slices, but finished before the first") << emoji << 0 << true;
}

void TestBackgroundText::slicesAreTheDocumentText()
{
    QFETCH(QString, text);
    QFETCH(int, atOnce);
    QFETCH(bool, finishNow);
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);
    text::DocumentTextTaker taker(&document, nullptr, atOnce);
    QSignalSpy finished(&taker, &text::DocumentTextTaker::finished);
    taker.start();
    if (finishNow) {
        taker.finishNow();
        QCOMPARE(finished.count(), 1);
    }
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(taker.emptyText(), text.isEmpty());
    QString joined;
    for (qsizetype i = 0; auto slice = taker.slices()->wait(i); ++i) {
        QVERIFY(slice->isEmpty() || !slice->back().isHighSurrogate());
        joined += *slice;
    }
    QCOMPARE(joined, document.toRawText());
    QCoreApplication::processEvents(); // no turn left to take more
    QCOMPARE(finished.count(), 1);
}

// A save from slices writes what saveTextFile writes, also when Windows-1252 gives way to UTF-8
// in a later slice.
void TestBackgroundText::saveFromSlices()
{
    QTemporaryDir dir;
    QString whole;
    while (whole.size() < 400'000)
        whole += QStringLiteral("r\u00E4ksm\u00F6rg\u00E5s\n");
    whole += QStringLiteral("och \u20AC\n\u03A9");
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(whole);
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    auto taker = std::make_unique<text::DocumentTextTaker>(&document, nullptr, 0);
    const text::DocumentTextTaker *slicing = taker.get();
    text::BackgroundSave save(path, std::move(taker), text::TextFormat());
    QSignalSpy done(&save, &text::BackgroundSave::done);
    QTRY_COMPARE(done.count(), 1);
    // The euro sign came in a later slice than the first.
    QVERIFY(!slicing->slices()->wait(0)->contains(u'\u20AC'));
    const auto written = save.result();
    QVERIFY(written);
    QCOMPARE(written->encoding, text::Encoding::Utf8);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text::encodeText(document.toRawText(), text::TextFormat()).bytes);
}

void TestBackgroundText::documentGoneBeforeItsTextFailsTheSave_data()
{
    QTest::addColumn<bool>("waitForIt"); // as a closing window does; else through the event loop
    QTest::addRow("event loop") << false;
    QTest::addRow("wait") << true;
}

// A save whose document goes before its text is all taken neither waits for ever nor puts a part
// of the text in the file's place.
void TestBackgroundText::documentGoneBeforeItsTextFailsTheSave()
{
    QFETCH(bool, waitForIt);
    QTemporaryDir dir;
    const QString path = write(dir, "old\r\n");
    QVERIFY(!path.isEmpty());
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(QString::fromLatin1(repeated("en rad text", "\n", 2'000'000)));
    text::BackgroundSave save(path, std::make_unique<text::DocumentTextTaker>(document.get(), nullptr, 0),
                              text::TextFormat());
    QSignalSpy done(&save, &text::BackgroundSave::done);
    document.reset();
    if (waitForIt)
        save.wait();
    else
        QTRY_COMPARE(done.count(), 1);
    QVERIFY(!save.result());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.txt")});
}

// The waits above need the application object this main creates. The class is declared in a source
// file, so its moc output is included here.
QTEST_MAIN(TestBackgroundText)
#include "tst_background_text.moc"

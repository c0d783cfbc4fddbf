// Every loader refuses a data file above its size bound, by its size, as it treats a file that
// cannot be read; the file is left as it was.
#include "cards/high_score_table.h"
#include "core/size_bounds.h"
#include "lists/organiser.h"
#include "shell/password_store.h"
#include "test_app.h"
#include "text/text_file.h"
#include "vocab/vocab_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/resource.h>

namespace {

// True when the loader of that data file refuses it as unreadable.
bool refused(const TestApp &app, const QString &name)
{
    if (name == u"paf.kovra")
        return shell::checkPassword(app.path(name), QString()) == shell::PasswordCheck::Unreadable;
    if (name == u"glos/filer.kvr")
        return !vocab::readCatalogue(app.data);
    if (name.startsWith(u"glos/"))
        return !vocab::loadWordList(app.data, QStringLiteral("lista"));
    if (name == u"hiscore.kovra") {
        cards::HighScoreTable table(app.path(name));
        table.load();
        return table.notice() == cards::HighScoreNotice::DamagedFile;
    }
    if (name.startsWith(u"bygg"))
        return lists::readListFile(app.path(name)).state == lists::FileState::Unreadable;
    return text::loadTextFile(app.path(name)).status == text::LoadResult::Status::Unreadable;
}

qint64 peakResident()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TestSizeBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hugeFileRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bound");
        for (const char *name : {"paf.kovra", "glos/filer.kvr", "glos/lista.kovra", "glos/lista2.kovra",
                                 "hiscore.kovra", "bygg1.kovra", "bygg2.kovra"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << core::maxRecordFileBytes;
        QTest::addRow("notes.txt") << QStringLiteral("notes.txt") << core::maxTextFileBytes;
    }

    void hugeFileRefused()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bound);
        TestApp app;
        app.write(QStringLiteral("glos/filer.kvr"), " 1 \r\nlista\r\n");
        app.write(QStringLiteral("glos/lista.kovra"), " 1 \r\nhund\r\n");
        app.write(QStringLiteral("glos/lista2.kovra"), " 1 \r\ndog\r\n");
        app.write(QStringLiteral("notes.txt"), "notes\r\n");
        QVERIFY(!refused(app, name)); // the file as the program writes it is read

        // Sparse files: just over the bound, and 2 GB, which must not be read at all.
        for (const qint64 size : {bound + 1, qint64(2) << 30}) {
            QFile file(app.path(name));
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(size));
            file.close();
            const qint64 peakBefore = peakResident();
            QVERIFY(refused(app, name));
            QVERIFY(peakResident() - peakBefore < qint64(64) << 20);
            QCOMPARE(QFileInfo(app.path(name)).size(), size);
        }
    }

    // The editor's memory grows with each line, so a text of too many lines is refused too,
    // whatever its line ends.
    void tooManyLines_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<qint64>("lineEnds");
        QTest::addColumn<bool>("loaded");
        const qint64 max = core::maxTextLines;
        QTest::addRow("LF, one below") << QByteArray("\n") << max - 1 << true;
        QTest::addRow("LF, at the bound") << QByteArray("\n") << max << false;
        QTest::addRow("CR LF, one below") << QByteArray("\r\n") << max - 1 << true;
        QTest::addRow("CR LF, at the bound") << QByteArray("\r\n") << max << false;
        QTest::addRow("CR, at the bound") << QByteArray("\r") << max << false;
    }

    void tooManyLines()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(qint64, lineEnds);
        QFETCH(bool, loaded);
        TestApp app;
        app.write(QStringLiteral("notes.txt"), lineEnd.repeated(lineEnds));
        const auto result = text::loadTextFile(app.path(QStringLiteral("notes.txt")));
        QCOMPARE(result.status,
                 loaded ? text::LoadResult::Status::Loaded : text::LoadResult::Status::Unreadable);
    }
};

QTEST_GUILESS_MAIN(TestSizeBounds)
#include "tst_size_bounds.moc"

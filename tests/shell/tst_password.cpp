/*
 * Tests the password functions without a window: how typed text is scrambled, how a password file
 * is compared with scrambled text, and how a new password is stored. The steps build on each
 * other: scramble() gives the text that storePassword() hashes and checkPassword() compares, so
 * neither of those is given the typed form. Files are written to a fresh temporary directory in
 * each case, either as raw bytes to imitate older contents or through storePassword() itself.
 */
#include "core/file_io.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "write_fault.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace shell;

class TestPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scramble_data()
    {
        // Each character becomes the next one in Windows-1252: "9" (0x39) gives ":" (0x3A), and
        // DEL (0x7F) gives the euro sign (0x80). The result is Unicode again. A single character
        // without a successor or outside the code page makes the whole text fail, as "aÿ" does.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("scrambled");
        QTest::addRow("empty") << QString() << true << QString();
        QTest::addRow("letters and digits") << QStringLiteral("abc09") << true << QStringLiteral("bcd1:");
        QTest::addRow("swedish letters") << QStringLiteral("åäöÅÄÖ") << true << QStringLiteral("æå÷ÆÅ×");
        QTest::addRow("comma becomes a minus") << QStringLiteral(",") << true << QStringLiteral("-");
        QTest::addRow("tilde to DEL") << QStringLiteral("~") << true << QStringLiteral("\x7F");
        QTest::addRow("DEL to euro") << QStringLiteral("\x7F") << true << QStringLiteral("€");
        QTest::addRow("euro to unassigned 0x81") << QStringLiteral("€") << true << QString(QChar(0x81));
        QTest::addRow("y with diaeresis has no successor") << QStringLiteral("aÿ") << false << QString();
        QTest::addRow("no code page character") << QStringLiteral("a\u0101") << false << QString();
    }
    void scramble()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, scrambled);
        const auto result = shell::scramble(typed);
        // The result must be tested before it is read, because an optional without a value may not
        // be dereferenced.
        QCOMPARE(result.has_value(), ok);
        if (ok)
            QCOMPARE(*result, scrambled);
    }

    void check_data()
    {
        // The rows tell three outcomes apart. An empty line is a valid file with an empty
        // password, while zero bytes or no file is Unreadable. A legacy line is trimmed and cut at
        // its first comma, so "bc,d" counts as "bc".
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("scrambled");
        QTest::addColumn<int>("expected");
        // The enum is passed as int so that it fits a plain test column.
        const int match = int(PasswordCheck::Match), mismatch = int(PasswordCheck::Mismatch),
                  unreadable = int(PasswordCheck::Unreadable);
        QTest::addRow("one empty line, empty box") << QByteArray("\r\n") << true << QString() << match;
        QTest::addRow("legacy line matches")
            << QByteArray("bcd\r\n") << true << QStringLiteral("bcd") << match;
        QTest::addRow("letter case matters")
            << QByteArray("Bcd\r\n") << true << QStringLiteral("bcd") << mismatch;
        QTest::addRow("legacy line with a comma is read up to it")
            << QByteArray("bc,d\r\n") << true << QStringLiteral("bc") << match;
        QTest::addRow("blanks around the line are dropped")
            << QByteArray("  bcd \r\n") << true << QStringLiteral("bcd") << match;
        QTest::addRow("only the first item counts")
            << QByteArray("bcd\r\nxyz\r\n") << true << QStringLiteral("bcd") << match;
        QTest::addRow("empty line, typed text")
            << QByteArray("\r\n") << true << QStringLiteral("b") << mismatch;
        QTest::addRow("zero bytes") << QByteArray() << true << QString() << unreadable;
        QTest::addRow("missing file") << QByteArray() << false << QString() << unreadable;
    }
    void check()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, exists);
        QFETCH(QString, scrambled);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paf.kovra"));
        // Without this step the path names a file that does not exist, which is the "missing file"
        // case.
        if (exists)
            QVERIFY(core::saveFile(path, file));
        QCOMPARE(int(checkPassword(path, scrambled)), expected);
    }

    void storeWritesAHashThatVerifies()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paf.kovra"));
        const QString secret = *shell::scramble(QStringLiteral("hemlig åäö"));
        QVERIFY(storePassword(path, secret));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // One quoted line: the hash holds commas.
        QVERIFY(bytes.startsWith("\"$argon2id$"));
        QVERIFY(bytes.endsWith("\"\r\n"));
        QCOMPARE(bytes.count("\r\n"), 1);
        // The scrambled text is "ifnmjh!æå÷", all of it within Latin-1, so the conversion loses
        // nothing that the search needs.
        QVERIFY(!bytes.contains(secret.toLatin1()));
        // Neither the group nor others may read the file; the remaining permission bits are masked
        // out.
        QCOMPARE(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        QCOMPARE(checkPassword(path, secret), PasswordCheck::Match);
        QCOMPARE(checkPassword(path, secret + u'x'), PasswordCheck::Mismatch);
        QCOMPARE(checkPassword(path, QString()), PasswordCheck::Mismatch);
    }

    void hashCost_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("acceptable");
        // Holds the last two fields of an encoded hash, the salt and the hash value, so that the
        // rows can vary the parameters before them.
        const QString salt =
            QStringLiteral("$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
        // Argon2 counts memory in KiB: m=65536 is 64 MiB, and the 4194304 in the next row is 4
        // GiB. The parameters come from the file, so they are judged before any work is done with
        // them.
        QTest::addRow("what this program writes")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1") + salt << true;
        QTest::addRow("four gigabytes") << QStringLiteral("$argon2id$v=19$m=4194304,t=2,p=1") + salt << false;
        QTest::addRow("a thousand passes")
            << QStringLiteral("$argon2id$v=19$m=65536,t=1000,p=1") + salt << false;
        QTest::addRow("several lanes") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=8") + salt << false;
        QTest::addRow("other variant") << QStringLiteral("$argon2i$v=19$m=65536,t=2,p=1") + salt << false;
        QTest::addRow("missing fields") << QStringLiteral("$argon2id$v=19$m=65536") << false;
        QTest::addRow("not numbers") << QStringLiteral("$argon2id$v=19$m=lots,t=2,p=1") + salt << false;
    }
    void hashCost()
    {
        QFETCH(QString, hash);
        QFETCH(bool, acceptable);
        QCOMPARE(isAcceptableHash(hash), acceptable);
    }

    void costlyHashIsRefusedWithoutRunningIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paf.kovra"));
        QVERIFY(core::saveFile(path, "\"$argon2id$v=19$m=4194304,t=100,p=1$c2FsdA$aGFzaA\"\r\n"));
        // A refused hash counts as Mismatch, not Unreadable: the file could be read, but no
        // password fits it.
        QCOMPARE(checkPassword(path, QStringLiteral("b")), PasswordCheck::Mismatch);
    }

    void emptyPasswordHashVerifies()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paf.kovra"));
        // An empty text scrambles to an empty text, so QString() can be passed as it is. It is
        // hashed like any other password.
        QVERIFY(storePassword(path, QString()));
        QCOMPARE(checkPassword(path, QString()), PasswordCheck::Match);
        QCOMPARE(checkPassword(path, QStringLiteral("b")), PasswordCheck::Mismatch);
    }

    void failedStoreKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paf.kovra"));
        QVERIFY(core::saveFile(path, "bcd\r\n"));
        // The optional lets the fault end at a chosen point. It has to be gone before the first
        // QVERIFY and the reading below, so the result is kept in a variable until then.
        std::optional<WriteFault> fault(std::in_place);
        const bool stored = storePassword(path, QStringLiteral("xyz"));
        fault.reset();
        QVERIFY(!stored);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("bcd\r\n"));
        // The parent directory does not exist here, and storing has to report that as a failure.
        QVERIFY(!storePassword(dir.filePath(QStringLiteral("missing/paf.kovra")), QStringLiteral("xyz")));
    }
};

// No widgets are used, so a core application is enough; a test that needs one would have to switch
// to QTEST_MAIN.
QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"

// The command line: the help, the version and refusals are answered before Qt starts, and Qt's
// own options go through to Qt. The built program is run too, with no display and a home of its
// own, to show that those answers open nothing and leave the data folder alone.
#include "app/command_line.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// KOVRA_VERSION is a string literal supplied by the build and joined to its neighbours at compile
// time. The newline belongs to the expected output.
const QString kVersionLine = QStringLiteral("kovra " KOVRA_VERSION "\n");
const QString kHint = QStringLiteral("Skriv 'kovra --help' för hjälp.\n");
// Shares the exitCode column with the real codes 0 and 2, so it has to be a number that no answer
// in the table uses.
constexpr int kStarts = -1; // no answer: kovra starts

} // namespace

// Works on two levels: answers and the help test call app::answerArguments in this process, while
// the last two tests start the built program. Qt Test runs a slot ending in _data first, to get
// the rows for the test of the same name.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void helpIsSwedishWithTheStandardNames();
    void theProgramAnswersWithoutADisplay_data();
    void theProgramAnswersWithoutADisplay();
    void qtOptionsReachQt();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // "help" for the help text
    QTest::addColumn<QString>("err");

    const QString help = QStringLiteral("help");
    QTest::addRow("none") << QStringList() << kStarts << QString() << QString();
    QTest::addRow("-h") << QStringList{"-h"} << 0 << help << QString();
    QTest::addRow("--help") << QStringList{"--help"} << 0 << help << QString();
    QTest::addRow("-v") << QStringList{"-v"} << 0 << kVersionLine << QString();
    QTest::addRow("--version") << QStringList{"--version"} << 0 << kVersionLine << QString();
    // Arguments are judged from left to right: --version is answered before --x is looked at. The
    // row "refused before the version" turns the order round and gets the refusal.
    QTest::addRow("the first answer counts") << QStringList{"--version", "--x"} << 0 << kVersionLine << QString();
    // Three shapes have to be passed over to reach --version: a value in the next argument, a
    // value joined with =, and an option without a value.
    QTest::addRow("Qt's options before it") << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse", "--version"}
                                           << 0 << kVersionLine << QString();
    // A value that was not skipped together with its option would be judged by itself, and
    // "offscreen" or "a.qss" would then be refused as an unknown argument.
    QTest::addRow("Qt's options alone")
        << QStringList{"-session", "10d2e5f1a3b4c", "--platform", "offscreen", "-stylesheet", "a.qss", "-qwindowtitle", "t",
                       "-display", ":1", "-name", "n", "-geometry", "10x10", "-sync", "-nograb", "-session=abc"}
        << kStarts << QString() << QString();
    // Here --version is used up as the value of -style, so no version is printed and kovra starts.
    QTest::addRow("a Qt option's value is Qt's") << QStringList{"-style", "--version"} << kStarts << QString() << QString();
    QTest::addRow("the end of the options") << QStringList{"--"} << kStarts << QString() << QString();

    // Builds the whole error text: "okänd flagga: --x" becomes "kovra: okänd flagga: --x", a
    // newline and the hint. The literal is read as UTF-8 because of its Swedish letters.
    const auto refused = [](const char *line) { return QStringLiteral("kovra: ") + QString::fromUtf8(line) + u'\n' + kHint; };
    QTest::addRow("unknown option") << QStringList{"--x"} << 2 << QString() << refused("okänd flagga: --x");
    QTest::addRow("unknown short option") << QStringList{"-x"} << 2 << QString() << refused("okänd flagga: -x");
    // Short options are not taken apart: -hv is one unknown option, not -h followed by -v.
    QTest::addRow("options run together") << QStringList{"-hv"} << 2 << QString() << refused("okänd flagga: -hv");
    QTest::addRow("a value kovra's options do not take") << QStringList{"--help=all"} << 2 << QString()
                                                         << refused("okänd flagga: --help=all");
    // A joined value depends on the option: --style=fusion and -session=abc pass above, this one
    // does not.
    QTest::addRow("a value Qt does not take joined") << QStringList{"-platform=offscreen"} << 2 << QString()
                                                     << refused("okänd flagga: -platform=offscreen");
    QTest::addRow("refused before the version") << QStringList{"--x", "--version"} << 2 << QString()
                                                << refused("okänd flagga: --x");
    // The message has to name --verbose. Naming offscreen would mean that the value of -platform
    // was not skipped.
    QTest::addRow("unknown after Qt's options") << QStringList{"-platform", "offscreen", "--verbose"} << 2 << QString()
                                                << refused("okänd flagga: --verbose");
    QTest::addRow("an argument") << QStringList{"anteckningar.txt"} << 2 << QString()
                                 << refused("okänt argument: anteckningar.txt");
    // A dash by itself counts as an argument, not as an option, hence the other wording.
    QTest::addRow("a lone dash") << QStringList{"-"} << 2 << QString() << refused("okänt argument: -");
    // After -- even --help is a plain argument, and kovra takes none.
    QTest::addRow("an argument after the end of the options") << QStringList{"--", "--help"} << 2 << QString()
                                                             << refused("okänt argument: --help");
    // With nothing after it, -style gets a message of its own instead of being passed on to Qt.
    QTest::addRow("a Qt option without its value") << QStringList{"-style"} << 2 << QString()
                                                   << refused("flaggan kräver ett värde: -style");
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    // The views own no text. They point into bytes, which must stay alive and unchanged until
    // answerArguments has returned.
    const std::vector<std::string_view> views(bytes.begin(), bytes.end());
    const auto answer = app::answerArguments(views);
    if (exitCode == kStarts) {
        // The message can be evaluated even when the check holds, so it must not reach into an
        // answer that is not there.
        QVERIFY2(!answer, answer ? answer->err.c_str() : "");
        return;
    }
    // QVERIFY returns from the test when it fails, which is what lets the lines below dereference
    // answer.
    QVERIFY(answer);
    QCOMPARE(answer->exitCode, exitCode);
    // The word "help" in the table asks for the opening line alone;
    // helpIsSwedishWithTheStandardNames looks at the rest of the text.
    if (out == u"help")
        QVERIFY(QString::fromStdString(answer->out).startsWith(u"Användning: kovra [FLAGGA]\n"));
    else
        QCOMPARE(QString::fromStdString(answer->out), out);
    QCOMPARE(QString::fromStdString(answer->err), err);
}

void TestCommandLine::helpIsSwedishWithTheStandardNames()
{
    const auto answer = app::answerArguments({"--help"});
    QVERIFY(answer);
    const QString help = QString::fromStdString(answer->out);
    QVERIFY(help.contains(u"  -h, --help     visa den här hjälpen och avsluta\n"));
    QVERIFY(help.contains(u"  -v, --version  visa versionen och avsluta\n"));
    QVERIFY(help.contains(u"~/.local/share/kovra/"));
    // The length is counted in QString characters, not UTF-8 bytes, so å or ö takes one of the 80
    // places.
    for (const QString &line : help.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

namespace {

// A home, a data home and a runtime folder of their own, and no display at all: a QApplication
// made there would end the program on the missing display.
struct Run
{
    // Declared before process and therefore destroyed after it, so the folders are not deleted
    // under a program that still runs.
    QTemporaryDir temp;
    QProcess process;

    Run()
    {
        for (const char *folder : {"home", "share", "run"})
            QDir(temp.path()).mkdir(QString::fromLatin1(folder));
        // Begins with the test's own environment, so that settings such as library paths still
        // reach the program. QT_QPA_PLATFORM goes too, since a value like offscreen would let Qt
        // start without a display and hide the mistake these tests look for.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), temp.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.filePath(QStringLiteral("run")));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(KOVRA_BINARY));
    }
    ~Run()
    {
        // Reached with a live process when qtOptionsReachQt ends or a check returns early. The
        // wait lets the killed program finish before the members are destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // What the run made in the three folders.
    QStringList made() const
    {
        QStringList found;
        // Hidden and System widen the search to dot files, sockets and broken links, which would
        // otherwise be left behind unseen.
        QDirIterator it(temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        // Cuts off the temporary folder and the slash after it, giving paths such as
        // share/kovra.lock.
        while (it.hasNext())
            found << it.next().mid(temp.path().size() + 1);
        // Matches whole strings, so the folders made by the constructor go while anything inside
        // them stays in the result.
        found.removeAll(QStringLiteral("home"));
        found.removeAll(QStringLiteral("share"));
        found.removeAll(QStringLiteral("run"));
        return found;
    }
};

} // namespace

void TestCommandLine::theProgramAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addRow("--version") << QStringList{"--version"} << 0 << kVersionLine << QString();
    // The expected help comes from the function linked into this test, so the row shows that the
    // program prints that text unchanged.
    QTest::addRow("-h") << QStringList{"-h"} << 0 << QString::fromStdString(app::answerArguments({"-h"})->out) << QString();
    QTest::addRow("unknown option") << QStringList{"--x"} << 2 << QString()
                                    << QStringLiteral("kovra: okänd flagga: --x\n") + kHint;
    QTest::addRow("an argument") << QStringList{"fil"} << 2 << QString() << QStringLiteral("kovra: okänt argument: fil\n") + kHint;
}

void TestCommandLine::theProgramAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    Run run;
    run.process.setArguments(arguments);
    run.process.start();
    // The limit is for a program that starts instead of answering and stays up; the destructor of
    // run then kills it.
    QVERIFY(run.process.waitForFinished(30000));
    // Comes before the exit code, which means nothing after a crash. Qt aborts when it finds no
    // display, and that shows here.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    // Compared whole, so a stray Qt warning on stderr fails the test as well.
    QCOMPARE(QString::fromUtf8(run.process.readAllStandardError()), err);
    QCOMPARE(QString::fromUtf8(run.process.readAllStandardOutput()), out);
    QCOMPARE(run.process.exitCode(), exitCode);
    QCOMPARE(run.made(), QStringList());
}

// Qt takes -platform: with no display kovra still starts (it builds its data folder and holds the
// lock beside it), and the session id a desktop passes back is not refused.
void TestCommandLine::qtOptionsReachQt()
{
    Run run;
    run.process.setArguments({"-platform", "offscreen", "-session", "10d2e5f1a3b4c", "-style", "fusion"});
    run.process.start();
    // Polls instead of waiting for an end, because this program is meant to keep running. The lock
    // file shows that it got past its arguments.
    QTRY_VERIFY_WITH_TIMEOUT(run.made().contains(QStringLiteral("share/kovra.lock")), 30000);
    // The lock alone would also be found after a program that made it and then quit.
    QCOMPARE(run.process.state(), QProcess::Running);
}

// The guiless main makes a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"

// Performs one save of the program in a data folder and tells by its exit code whether the
// program reported success. The fault tests run it as a child process with the fault shim
// preloaded, so the save meets real failing system calls.
//
//   kovra_save_helper DATA_FOLDER WRITE_PATH
//
// Exit codes: 0 the save was reported done, 1 it was reported failed (the window's "fel"),
// 2 bad arguments, 3 an outcome the save should never have (a refusal, a damaged file).
// "seed" writes the data folder that every other write path starts from.

#include "../text/scripted_file_dialog.h"
#include "cards/high_score_table.h"
#include "core/data_directory.h"
#include "core/file_io.h"
#include "core/journal.h"
#include "core/messages.h"
#include "lists/organiser.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "core/random_source.h"
#include "text/notepad_window.h"
#include "text/recovery_copy.h"
#include "text/skriva_window.h"
#include "text/text_file.h"
#include "ui/window_manager.h"
#include "vocab/vocabulary_builder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kDone = 0, kFailed = 1, kUsage = 2, kUnexpected = 3;
// A line Windows-1252 can carry, and one only UTF-8 can.
const QString k1252Line = QStringLiteral("ny rad åäö");
const QString kUtf8Line = QStringLiteral("ny rad åäö ✓");

int reported(bool ok)
{
    return ok ? kDone : kFailed;
}

text::TextFormat utf8Lf()
{
    text::TextFormat f;
    f.encoding = text::Encoding::Utf8;
    f.lineEnd = text::LineEnd::Lf;
    return f;
}

// Lets the window's worker threads run until the condition holds (a minute at most).
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Through the editor window: opens `open` (none: a new text), adds the line, then saves with
// "spara", or with "spara som" under `saveAs`. Reported failed when Label1 shows "fel".
int editorSave(const core::DataDirectory &data, const QString &open, const QString &saveAs, const QString &line)
{
    auto dialog = std::make_unique<ScriptedFileDialog>();
    if (!open.isEmpty())
        dialog->openAnswers = {data.textFolder() + open};
    if (!saveAs.isEmpty())
        dialog->saveAnswers = {data.textFolder() + saveAs};
    text::SkrivaWindow window(std::move(dialog), data.root());
    auto *box = window.findChild<QPlainTextEdit *>(QStringLiteral("text"));
    auto *label = window.findChild<QLabel *>(QStringLiteral("Label1"));
    if (!open.isEmpty()) {
        window.findChild<QPushButton *>(QStringLiteral("oppna"))->click();
        if (!waitFor([&] { return !window.isLoadingOrSaving(); }) || label->text() != data.textFolder() + open)
            return kUnexpected;
    }
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(u'\n' + line);
    window.findChild<QPushButton *>(QString::fromLatin1(saveAs.isEmpty() ? "save" : "spara"))->click();
    if (!waitFor([&] { return !window.isLoadingOrSaving(); }))
        return kUnexpected;
    return reported(label->text() != core::messages::failed);
}

// Through the notes window: types a line and presses "spara". Reported failed when txtlangd
// shows "fel".
int notesSave(const core::DataDirectory &data)
{
    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{data, windows, random};
    text::NotepadWindow window(context);
    auto *box = window.findChild<QPlainTextEdit *>(QStringLiteral("text"));
    if (box->isReadOnly())
        return kUnexpected;
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(QStringLiteral("\nny rad"));
    window.findChild<QPushButton *>(QStringLiteral("spara"))->click();
    return reported(window.findChild<QLineEdit *>(QStringLiteral("txtlangd"))->text() != core::messages::failed);
}

int organiserResult(const lists::Outcome &outcome)
{
    if (outcome.message == core::messages::failed)
        return kFailed;
    return outcome.message && !outcome.message->endsWith(lists::messages::removed) ? kUnexpected : kDone;
}

int vocabResult(vocab::Outcome outcome)
{
    if (outcome == vocab::Outcome::Failed)
        return kFailed;
    return outcome == vocab::Outcome::Done ? kDone : kUnexpected;
}

int buildWordList(const core::DataDirectory &data, bool saveAgain)
{
    vocab::VocabularyBuilder builder(data);
    if (builder.load() != vocab::Outcome::Done ||
        builder.startNewList(QStringLiteral("frukt")) != vocab::Outcome::Done ||
        builder.addWord(QStringLiteral("äpple"), QStringLiteral("apple")) != vocab::Outcome::Done ||
        builder.addWord(QStringLiteral("päron"), QStringLiteral("pear")) != vocab::Outcome::Done)
        return kUnexpected;
    const int first = vocabResult(builder.save());
    if (!saveAgain || first != kDone)
        return first;
    if (builder.addWord(QStringLiteral("plommon"), QStringLiteral("plum")) != vocab::Outcome::Done)
        return kUnexpected;
    return vocabResult(builder.save());
}

// A start whose journal replay meets the faults, then in the same run an organiser add to a file
// the journal names (tried twice, as a user would after "fel") and a word-list save of files it
// does not name. Each outcome goes to stderr as "result: add ok|fel", "result: wordlist ok|fel".
int pendingJournalRun(const core::DataDirectory &data)
{
    if (core::replayJournal(data) != core::Replay::Failed)
        return kUnexpected;
    lists::Organiser o(data.file(QStringLiteral("bygg1.kovra")), data.file(QStringLiteral("bygg2.kovra")));
    if (o.load())
        return kUnexpected;
    const auto report = [](const char *what, int result) {
        if (result == kUnexpected)
            return false;
        std::fprintf(stderr, "result: %s %s\n", what, result == kDone ? "ok" : "fel");
        return true;
    };
    for (int i = 0; i < 2; ++i) {
        if (!report("add", organiserResult(o.add(lists::Side::Skola, QStringLiteral("läxa")))))
            return kUnexpected;
    }
    return report("wordlist", buildWordList(data, false)) ? kDone : kUnexpected;
}

// The seeded list "djur" opened, a pair changed and one added, then saved.
int changeWordList(const core::DataDirectory &data)
{
    vocab::VocabularyBuilder builder(data);
    if (builder.load() != vocab::Outcome::Done || builder.openList(QStringLiteral("djur")) != vocab::Outcome::Done ||
        builder.replaceWord(0, QStringLiteral("katt"), QStringLiteral("cat")) != vocab::Outcome::Done ||
        builder.addWord(QStringLiteral("häst"), QStringLiteral("horse")) != vocab::Outcome::Done)
        return kUnexpected;
    return vocabResult(builder.save());
}

// The seeded list "djur" removed: its two files and its catalogue entry.
int removeWordList(const core::DataDirectory &data)
{
    vocab::VocabularyBuilder builder(data);
    if (builder.load() != vocab::Outcome::Done)
        return kUnexpected;
    return vocabResult(builder.removeList(0, QStringLiteral("djur")));
}

bool seed(const core::DataDirectory &data)
{
    if (data.ensureExists() == core::DataDirectory::Setup::Failed)
        return false;
    const QString editorText = QStringLiteral("gammal text\nrad två");
    return core::saveFile(data.passwordFile(), "bcd\r\n") &&
           core::saveFile(data.notesFile(), "gamla anteckningar\r\n") &&
           core::saveFile(data.file(QStringLiteral("bygg1.kovra")), " 2 \r\nmatte\r\nsvenska\r\n") &&
           core::saveFile(data.file(QStringLiteral("bygg2.kovra")), " 1 \r\nhandla\r\n") &&
           core::saveFile(data.highScoreFile(), "Eva\r\n 800 \r\nOla\r\n 400 \r\n\r\n 0 \r\n\r\n 0 \r\n\r\n 0 \r\n") &&
           core::saveFile(data.catalogueFile(), " 1 \r\ndjur\r\n") &&
           core::saveFile(data.glos(QStringLiteral("djur.kovra")), " 1 \r\nhund\r\n") &&
           core::saveFile(data.glos(QStringLiteral("djur2.kovra")), " 1 \r\ndog\r\n") &&
           text::saveTextFile(data.textFolder() + QStringLiteral("brev.txt"), editorText, {}).has_value() &&
           text::saveTextFile(data.textFolder() + QStringLiteral("utf8.txt"), editorText, utf8Lf()).has_value();
}

const std::map<QString, std::function<int(const core::DataDirectory &)>> &writePaths()
{
    using core::DataDirectory;
    static const std::map<QString, std::function<int(const DataDirectory &)>> paths{
        {QStringLiteral("seed"), [](const DataDirectory &d) { return seed(d) ? kDone : kUnexpected; }},
        {QStringLiteral("first-run"),
         [](const DataDirectory &d) { return reported(d.ensureExists() != DataDirectory::Setup::Failed); }},
        {QStringLiteral("password"),
         [](const DataDirectory &d) {
             return reported(shell::storePassword(d.passwordFile(), *shell::scramble(QStringLiteral("nytt"))));
         }},
        {QStringLiteral("notes"), notesSave},
        {QStringLiteral("pending-journal"), pendingJournalRun},
        // The notes window's recovery copy, as its keeper writes it.
        {QStringLiteral("recovery-copy"),
         [](const DataDirectory &d) {
             if (!QDir().mkpath(d.recoveryFolder()))
                 return kUnexpected;
             text::RecoveryCopy copy;
             copy.window = QStringLiteral("notepad");
             copy.text = QStringLiteral("osparad text");
             return reported(text::writeRecoveryCopy(d.recoveryFolder() + QStringLiteral("notepad.kovra"), copy));
         }},
        {QStringLiteral("editor-save-1252"),
         [](const DataDirectory &d) { return editorSave(d, QStringLiteral("brev.txt"), QString(), k1252Line); }},
        {QStringLiteral("editor-save-utf8"),
         [](const DataDirectory &d) { return editorSave(d, QStringLiteral("utf8.txt"), QString(), kUtf8Line); }},
        {QStringLiteral("editor-saveas-1252"),
         [](const DataDirectory &d) { return editorSave(d, QString(), QStringLiteral("ny.txt"), k1252Line); }},
        {QStringLiteral("editor-saveas-utf8"),
         [](const DataDirectory &d) { return editorSave(d, QStringLiteral("utf8.txt"), QStringLiteral("ny-utf8.txt"), kUtf8Line); }},
        {QStringLiteral("wordlist"), [](const DataDirectory &d) { return buildWordList(d, false); }},
        // The first save of a list, then a later one with a word more.
        {QStringLiteral("wordlist-twice"), [](const DataDirectory &d) { return buildWordList(d, true); }},
        {QStringLiteral("wordlist-change"), changeWordList},
        {QStringLiteral("wordlist-remove"), removeWordList},
        {QStringLiteral("hiscore"),
         [](const DataDirectory &d) {
             cards::HighScoreTable table(d.highScoreFile());
             table.load();
             if (table.notice() != cards::HighScoreNotice::None)
                 return kUnexpected;
             const auto entry = table.enterName(QStringLiteral("Anna"), QStringLiteral("1600"));
             if (entry == cards::Entry::WriteFailed)
                 return kFailed;
             return entry == cards::Entry::Saved ? kDone : kUnexpected;
         }},
        {QStringLiteral("organiser-add"),
         [](const DataDirectory &d) {
             lists::Organiser o(d.file(QStringLiteral("bygg1.kovra")), d.file(QStringLiteral("bygg2.kovra")));
             if (o.load())
                 return kUnexpected;
             return organiserResult(o.add(lists::Side::Annat, QStringLiteral("tvätta")));
         }},
        {QStringLiteral("organiser-delete"),
         [](const DataDirectory &d) {
             lists::Organiser o(d.file(QStringLiteral("bygg1.kovra")), d.file(QStringLiteral("bygg2.kovra")));
             if (o.load())
                 return kUnexpected;
             return organiserResult(o.remove(lists::Side::Skola, 0));
         }},
        {QStringLiteral("organiser-move"),
         [](const DataDirectory &d) {
             lists::Organiser o(d.file(QStringLiteral("bygg1.kovra")), d.file(QStringLiteral("bygg2.kovra")));
             if (o.load())
                 return kUnexpected;
             return organiserResult(o.move(lists::Side::Skola, 1));
         }},
    };
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    // The notes and the editor run as windows, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3 || !writePaths().count(args[2])) {
        std::fprintf(stderr, "usage: kovra_save_helper DATA_FOLDER WRITE_PATH\n");
        return kUsage;
    }
    return writePaths().at(args[2])(core::DataDirectory(args[1]));
}

// Performs one save of the program in a data folder and tells by its exit code whether the
// program reported success. The fault tests run it as a child process with the fault shim
// preloaded, so the save meets real failing system calls.
//
//   kovra_save_helper DATA_FOLDER WRITE_PATH
//
// Exit codes: 0 the save was reported done, 1 it was reported failed (the window's "fel"),
// 2 bad arguments, 3 an outcome the save should never have (a refusal, a damaged file).
// "seed" writes the data folder that every other write path starts from.

#include "cards/high_score_table.h"
#include "core/data_directory.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "lists/organiser.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "text/text_file.h"
#include "vocab/vocabulary_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kDone = 0, kFailed = 1, kUsage = 2, kUnexpected = 3;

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

// The editor's save: "spara" over the open file keeps its format; "spara som" to a new name
// gets the format of the text that was open.
int editorSave(const core::DataDirectory &data, const QString &name, const QString &text,
               const text::TextFormat &format)
{
    return reported(text::saveTextFile(data.textFolder() + name, text, format).has_value());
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
        {QStringLiteral("notes"),
         [](const DataDirectory &d) {
             const auto loaded = text::loadTextFile(d.notesFile());
             if (loaded.status != text::LoadResult::Status::Loaded)
                 return kUnexpected;
             return reported(
                 text::saveTextFile(d.notesFile(), loaded.content.text + QStringLiteral("\nny rad"), loaded.content.format)
                     .has_value());
         }},
        {QStringLiteral("editor-save-1252"),
         [](const DataDirectory &d) {
             return editorSave(d, QStringLiteral("brev.txt"), QStringLiteral("ny text\nåäö"), {});
         }},
        {QStringLiteral("editor-save-utf8"),
         [](const DataDirectory &d) {
             return editorSave(d, QStringLiteral("utf8.txt"), QStringLiteral("ny text\nåäö ✓"), utf8Lf());
         }},
        {QStringLiteral("editor-saveas-1252"),
         [](const DataDirectory &d) {
             return editorSave(d, QStringLiteral("ny.txt"), QStringLiteral("ny text\nåäö"), {});
         }},
        {QStringLiteral("editor-saveas-utf8"),
         [](const DataDirectory &d) {
             return editorSave(d, QStringLiteral("ny-utf8.txt"), QStringLiteral("ny text\nåäö ✓"), utf8Lf());
         }},
        {QStringLiteral("wordlist"), [](const DataDirectory &d) { return buildWordList(d, false); }},
        // The first save of a list, then a later one with a word more.
        {QStringLiteral("wordlist-twice"), [](const DataDirectory &d) { return buildWordList(d, true); }},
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
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 3 || !writePaths().count(args[2])) {
        std::fprintf(stderr, "usage: kovra_save_helper DATA_FOLDER WRITE_PATH\n");
        return kUsage;
    }
    return writePaths().at(args[2])(core::DataDirectory(args[1]));
}

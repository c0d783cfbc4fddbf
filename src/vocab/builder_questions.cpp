/*
 * Builds the Swedish texts of the two questions and shows them as modal boxes. A caller first
 * makes the text with one of the text functions, then passes it to askToSave or askToRemove. Both
 * go through ask, which runs the box and returns the pressed button for them to turn into an
 * answer.
 */
#include "builder_questions.h"

#include <QMessageBox>

namespace vocab {

QString saveQuestionText(const QString &listName)
{
    return QStringLiteral("Spara ändringarna i \"%1\"?").arg(listName);
}

QString removeQuestionText(const QString &listName, std::optional<qsizetype> wordCount)
{
    if (!wordCount)
        return QStringLiteral("Ta bort glosorna \"%1\"? Filerna saknas eller har fel.").arg(listName);
    // A count of 1 gives "1 glosa", while 0 gives "0 glosor" and 2 gives "2 glosor".
    const QString words = *wordCount == 1 ? QStringLiteral("1 glosa") : QStringLiteral("%1 glosor").arg(*wordCount);
    // Both values go into one arg call, so a list name that itself contains "%2" is not filled in
    // a second time.
    return QStringLiteral("Ta bort glosorna \"%1\" (%2)?").arg(listName, words);
}

namespace {
int ask(QWidget *window, const QString &question, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton enter, QMessageBox::StandardButton escape)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("kovra"), question, buttons, window);
    box.setDefaultButton(enter);
    box.setEscapeButton(escape);
    return box.exec();
}
} // namespace

BuilderQuestions::Unsaved MessageBoxBuilderQuestions::askToSave(QWidget *window, const QString &question)
{
    switch (ask(window, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Unsaved::Save;
    case QMessageBox::No:
        return Unsaved::Discard;
    default:
        return Unsaved::Cancel;
    }
}

bool MessageBoxBuilderQuestions::askToRemove(QWidget *window, const QString &question)
{
    return ask(window, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace vocab

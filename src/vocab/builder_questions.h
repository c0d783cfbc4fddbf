#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vocab {

// The two questions the list builder asks before it lets go of unsaved pairs or removes a list.
// Injected like the editor's restore question, so tests answer from a script.
class BuilderQuestions
{
public:
    enum class Unsaved { Save, Discard, Cancel };

    virtual ~BuilderQuestions() = default;
    // "Ja" saves, "Nej" goes on without saving, "Avbryt" changes nothing.
    virtual Unsaved askToSave(QWidget *window, const QString &question) = 0;
    // True: remove the list.
    virtual bool askToRemove(QWidget *window, const QString &question) = 0;
};

// The questions' Swedish texts. wordCount nullopt: the list's files cannot be read.
QString saveQuestionText(const QString &listName);
QString removeQuestionText(const QString &listName, std::optional<qsizetype> wordCount);

// Message boxes titled "kovra", their standard buttons in the Swedish the program gives Qt's
// dialogs. Saving: "Ja", "Nej", "Avbryt", Enter answers "Ja", Escape
// "Avbryt". Removing: "Ja", "Nej", Enter and Escape answer "Nej", so a stray Enter never
// removes a list.
class MessageBoxBuilderQuestions : public BuilderQuestions
{
public:
    Unsaved askToSave(QWidget *window, const QString &question) override;
    bool askToRemove(QWidget *window, const QString &question) override;
};

} // namespace vocab

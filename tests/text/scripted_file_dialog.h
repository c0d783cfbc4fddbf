#pragma once

#include "text/file_dialog.h"

#include <QList>

// Answers the editor's dialogs from a script (nullopt is a cancel) and counts how often each
// was shown. An empty script cancels.
class ScriptedFileDialog : public text::FileDialog
{
public:
    std::optional<QString> openFileName() override
    {
        ++opens;
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.takeFirst();
    }
    std::optional<QString> saveFileName() override
    {
        ++saves;
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }

    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> saveAnswers;
    int opens = 0;
    int saves = 0;
};

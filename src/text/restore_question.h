#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace text {

// What the window knows when it offers a recovery copy.
struct RestoreOffer
{
    QDateTime time;           // when the copy was taken; invalid when unknown
    bool fileChanged = false; // the editor's file changed on disk since it was loaded
    QString window;           // the title of the window whose text it is
    QString path;             // the editor's file; empty for the notes or a text with no file
};

// Asks whether to take back the text a recovery copy holds. Injected like the file dialog, so
// tests answer from a script.
class RestoreQuestion
{
public:
    virtual ~RestoreQuestion() = default;
    // True: put the text back. False: the copy is let go.
    virtual bool restore(QWidget *window, const RestoreOffer &offer) = 0;
};

// The question's Swedish text.
QString restoreQuestionText(const RestoreOffer &offer);

// A message box titled "kovra" with "Ja" and "Nej" (the standard buttons, in the Swedish the
// program gives Qt's dialogs); Enter answers "Ja", Escape "Nej". Pointing at the question shows
// the file's whole path.
class MessageBoxRestoreQuestion : public RestoreQuestion
{
public:
    bool restore(QWidget *window, const RestoreOffer &offer) override;
};

} // namespace text

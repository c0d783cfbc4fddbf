#pragma once

#include "text_file.h"
#include "ui/app_context.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace text {

// The notes window: the whole of notes.txt in one box, "spara" shown once the text changed,
// "bye" saving and closing. A notes file that cannot be read is shown as an empty, read-only box
// and never written, so the notes in it are not lost.
class NotepadWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NotepadWindow(const ui::AppContext &context);

private:
    void loadNotes();
    bool saveNotes();
    void fail();

    QString m_path;
    TextFormat m_format;
    bool m_locked = false; // the file exists but could not be read
    QPlainTextEdit *m_text;
    QPushButton *m_spara;
    QLineEdit *m_langd;
};

} // namespace text

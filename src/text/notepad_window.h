#pragma once

#include "recovery_keeper.h"
#include "text_file.h"
#include "ui/app_context.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace text {

// The notes window: the whole of notes.txt in one box, "spara" shown once the text changed,
// "bye" saving and closing. A notes file that cannot be read is shown as an empty, read-only box
// and never written, so the notes in it are not lost. While the text is unsaved a recovery copy
// is kept, offered back at the next opening after a crash.
class NotepadWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NotepadWindow(const ui::AppContext &context);
    NotepadWindow(const ui::AppContext &context, Recovery &&recovery);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadNotes();
    void offerRecovery();
    bool saveNotes();
    void fail();

    QString m_path;
    TextFormat m_format;
    bool m_locked = false;  // the file exists but could not be read
    bool m_loading = false; // the text is being put in, not typed
    QPlainTextEdit *m_text;
    QPushButton *m_spara;
    QLineEdit *m_langd;
    RecoveryKeeper *m_recovery;
};

} // namespace text

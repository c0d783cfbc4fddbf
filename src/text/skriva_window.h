#pragma once

#include "background_text.h"
#include "document_text.h"
#include "file_dialog.h"
#include "recovery_keeper.h"
#include "text_file.h"
#include "ui/app_context.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace text {

// What the maker of an editor may set for its workers: a watch on its loads and saves (a test
// holds them with it), and the largest text a save takes out of the box at once.
struct EditorWorkers
{
    std::shared_ptr<WorkerWatch> watch;
    int takeAtOnce = kTakeAtOnce;
};

// The text editor: one box, "ny", "öppna", "spara som", "spara" and "bye". The file being
// edited is shown in Label1; any failure shows "fel" there and changes no file.
//
// Files are read and written on worker threads, so the window keeps answering with a big file:
// a load shows its first screen at once and the rest as it comes, a save takes the text out in
// slices. While either runs the box is read-only (a busy pointer over it) and "spara" and "spara
// som" do nothing, drawn inactive, as "ny" and "öppna" are during a save. The title names the
// open file. "ny",
// "öppna" and closing cancel a load; closing during a save, and the program's end, wait for it.
//
// While the text is unsaved a recovery copy is kept, offered back at the next opening after a
// crash.
class SkrivaWindow : public QWidget
{
    Q_OBJECT
public:
    // dataRoot: the data folder, where a new file is the user's alone; elsewhere it gets the
    // umask's default. Without a recovery folder no copy is kept.
    explicit SkrivaWindow(std::unique_ptr<FileDialog> dialog, QString dataRoot = {}, Recovery &&recovery = {},
                          EditorWorkers workers = {});
    ~SkrivaWindow() override;

    // The window with the desktop's file dialog and the data folder's recovery copies.
    static SkrivaWindow *create(const ui::AppContext &context);

    // True while a file loads into the box or the box's text is being saved: whatever else
    // takes the text leaves it alone meanwhile (a recovery copy tries again a moment later).
    bool isLoadingOrSaving() const { return m_load || m_saveJob; }

Q_SIGNALS:
    // A load or save has ended, whether it succeeded or not (what waits for the editor without
    // polling it, such as the benchmarks).
    void loadOrSaveEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void offerRecovery();
    void putText(const QString &text);
    void textChanged();
    void newText();
    void openFile();
    void saveFile();
    void saveFileAs();
    void writeTo(const QString &path);

    void setCurrentPath(const QString &path);
    void setBusy(bool busy);
    void startLoad(const QString &path);
    void loadDecided();
    void finishLoad();
    void cancelLoad();
    void saveEnded();
    void finishSaveNow();

    std::unique_ptr<FileDialog> m_dialog;
    QString m_dataRoot;
    QString m_currentPath; // empty: "spara" asks for a name
    TextFormat m_format;   // of the text in the box
    std::optional<FileStamp> m_loaded; // the current file's, when it was loaded or saved
    bool m_putting = false;            // the text is being put in, not typed
    QPlainTextEdit *m_text;
    QPushButton *m_save;
    QPushButton *m_saveAs;
    QPushButton *m_new;
    QPushButton *m_open;
    QLabel *m_label;
    QProgressBar *m_progress;
    RecoveryKeeper *m_recovery;
    EditorWorkers m_workers;

    // A load: the worker, the file it reads, and once it is known to be text what puts it in the
    // box (the old text goes then).
    QPointer<BackgroundLoad> m_load;
    QString m_loadPath;
    QPointer<DocumentTextFeeder> m_feeder;
    QTimer m_progressDelay;

    // A save (it takes the text out of the box itself) and where it writes.
    QPointer<BackgroundSave> m_saveJob;
    QString m_savePath;
    bool m_closeWhenSaved = false;
};

} // namespace text

#include "skriva_window.h"

#include "core/messages.h"
#include "text_box.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <utility>

namespace text {
namespace {
const QString kNewText = QStringLiteral("  ny text");
const QString kTitle = QStringLiteral("skriva");

// A load longer than this shows its progress.
constexpr int kProgressAfterMs = 500;

QPushButton *whiteButton(QWidget *parent, const char *name, const QString &caption, ui::Rect r)
{
    return ui::fixedsysButton(parent, name, caption, r, 0xFFFFFF);
}
} // namespace

SkrivaWindow::SkrivaWindow(std::unique_ptr<FileDialog> dialog, QString dataRoot, Recovery &&recovery,
                           EditorWorkers workers) :
    m_dialog(std::move(dialog)), m_dataRoot(std::move(dataRoot)), m_workers(std::move(workers))
{
    ui::setupWindow(this, {"skriva", kTitle, 5520, 5520, std::nullopt, 0xFFFFFF,
                           ui::Border::FixedTool, false});

    m_text = ui::textBox(this, "text", QString(), {0, 0, 5535, 5295});
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::setFont(m_text, u"Tahoma", 9);
    keepLineBreaksPlain(m_text);

    auto *ny = m_new = whiteButton(this, "Command1", QStringLiteral("ny"), {0, 5280, 375, 255});
    auto *oppna = m_open = whiteButton(this, "oppna", QStringLiteral("öppna"), {360, 5280, 735, 255});
    auto *sparaSom = m_saveAs = whiteButton(this, "spara", QStringLiteral("spara som"), {1080, 5280, 1215, 255});
    m_save = whiteButton(this, "save", QStringLiteral("spara"), {2280, 5280, 735, 255});

    m_label = ui::label(this, "Label1", kNewText, {3000, 5280, 2055, 255});
    ui::setBackground(m_label, 0xFFFFFF);
    // Its text is the whole path; it shows on one line with the folders elided, so the file's
    // name shows.
    ui::fitPath(m_label);

    auto *avsluta =
        ui::fixedsysButton(this, "avsluta", QStringLiteral("bye"), {5040, 5280, 495, 255}, 0x0000FF);

    // Empty and transparent; it lies across "spara" and Label1, so keep it beneath them and
    // out of the way of clicks.
    auto *info = ui::label(this, "info", QString(), {1920, 5280, 2775, 255});
    ui::setTextColour(info, 0xFFFFFF);
    info->setAttribute(Qt::WA_TransparentForMouseEvents);
    info->lower();

    ui::nameControls(this, {{"text", "texten"}});

    ui::setTabOrder({m_text, sparaSom, avsluta, oppna, m_save, ny});
    // Each key does what its button does, where the button is there to press; Ctrl+S is "spara
    // som" while there is no file.
    ui::onKey(this, QKeySequence(Qt::CTRL | Qt::Key_S), [this, sparaSom] {
        if (m_save->isVisible() && m_save->isEnabled())
            m_save->click();
        else if (sparaSom->isVisible() && sparaSom->isEnabled())
            sparaSom->click();
    });
    ui::pressOnKey(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), sparaSom);
    ui::pressOnKey(this, QKeySequence(Qt::CTRL | Qt::Key_O), oppna);
    ui::pressOnKey(this, QKeySequence(Qt::CTRL | Qt::Key_N), ny);

    connect(ny, &QPushButton::clicked, this, &SkrivaWindow::newText);
    connect(oppna, &QPushButton::clicked, this, &SkrivaWindow::openFile);
    connect(m_save, &QPushButton::clicked, this, &SkrivaWindow::saveFile);
    connect(sparaSom, &QPushButton::clicked, this, &SkrivaWindow::saveFileAs);
    connect(avsluta, &QPushButton::clicked, this, &QWidget::close);

    m_recovery = new RecoveryKeeper(this, std::move(recovery), QStringLiteral("skriva"), m_text->document(), [this] {
        RecoveryCopy copy;
        copy.path = m_currentPath;
        copy.format = m_format;
        copy.loaded = m_loaded;
        return copy;
    });
    m_recovery->setBusy([this] { return isLoadingOrSaving(); }, [this] { finishSaveNow(); });
    connect(m_text, &QPlainTextEdit::textChanged, this, &SkrivaWindow::textChanged);

    // Over Label1 while a long load runs; the label keeps its text beneath.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    ui::place(m_progress, {3000, 5280, 2055, 255});
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("läser in filen"));
    m_progress->hide();

    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(kProgressAfterMs);
    connect(&m_progressDelay, &QTimer::timeout, this, [this] {
        if (m_load)
            m_progress->show();
    });
    // "avsluta" ends the event loop with this window still open: a save still running ends
    // first, so the file is whole, and a load stops.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        finishSaveNow();
        cancelLoad();
    });

    // Load
    m_save->hide();
    offerRecovery();
}

SkrivaWindow::~SkrivaWindow()
{
    m_closeWhenSaved = false;
    finishSaveNow();
    cancelLoad();
}

SkrivaWindow *SkrivaWindow::create(const ui::AppContext &context)
{
    auto *window = new SkrivaWindow(nullptr, context.data.root(), standardRecovery(context.data.recoveryFolder()));
    window->m_dialog =
        std::make_unique<DesktopFileDialog>(window, context.data.textFolder(), context.data.root());
    return window;
}

void SkrivaWindow::offerRecovery()
{
    const auto copy = m_recovery->leftOver();
    if (!copy)
        return;
    std::optional<TextFormat> fileFormat;
    if (!copy->path.isEmpty() && QFileInfo::exists(copy->path)) {
        const LoadResult file = loadTextFile(copy->path);
        if (file.status != LoadResult::Status::Loaded) {
            // Saving the text would write over a file that could not be read: keep the copy as
            // it is and offer nothing.
            m_recovery->disable();
            return;
        }
        fileFormat = file.content.format;
    }
    const bool changed = !copy->path.isEmpty() && copy->loaded && stampOf(copy->path) != copy->loaded;
    if (!m_recovery->ask(this, {copy->time, changed, kTitle, copy->path})) {
        m_recovery->discard();
        return;
    }
    // In as an unsaved change of the file the copy names; the copy on disk already holds it.
    setCurrentPath(copy->path);
    m_format = copy->format.value_or(fileFormat.value_or(TextFormat()));
    m_loaded = copy->loaded;
    putText(copy->text);
    m_text->document()->setModified(true);
    m_label->setText(m_currentPath.isEmpty() ? kNewText : m_currentPath);
    m_save->setVisible(!m_currentPath.isEmpty());
}

void SkrivaWindow::putText(const QString &text)
{
    m_putting = true;
    setBoxText(m_text, text);
    m_putting = false;
    m_text->document()->setModified(false);
}

void SkrivaWindow::textChanged()
{
    // A load's text is the file's.
    if (m_putting || isLoadingOrSaving())
        return;
    // Undone back to what the file holds, the text needs no copy.
    if (m_text->document()->isModified())
        m_recovery->changed();
    else
        m_recovery->discard();
}

void SkrivaWindow::newText()
{
    if (m_saveJob)
        return;
    cancelLoad();
    setCurrentPath({});
    m_format = TextFormat();
    m_loaded.reset();
    putText(QString());
    m_recovery->discard();
    m_save->hide();
    m_label->setText(kNewText);
}

void SkrivaWindow::openFile()
{
    if (m_saveJob)
        return;
    const auto path = m_dialog->openFileName();
    if (!path)
        return;
    cancelLoad();
    startLoad(*path);
}

void SkrivaWindow::saveFile()
{
    if (isLoadingOrSaving())
        return;
    if (m_currentPath.isEmpty()) {
        saveFileAs();
        return;
    }
    writeTo(m_currentPath);
}

void SkrivaWindow::saveFileAs()
{
    if (isLoadingOrSaving())
        return;
    const auto path = m_dialog->saveFileName();
    if (!path)
        return;
    if (path->isEmpty()) {
        setCurrentPath({});
        ui::showMessage(m_label, core::messages::failed);
        return;
    }
    writeTo(*path);
}

void SkrivaWindow::closeEvent(QCloseEvent *event)
{
    if (m_saveJob) {
        // Closes once the file is whole.
        m_closeWhenSaved = true;
        event->ignore();
        return;
    }
    cancelLoad();
    // Closing lets the unsaved text go, as it always did.
    m_recovery->windowClosed();
    QWidget::closeEvent(event);
}

void SkrivaWindow::setCurrentPath(const QString &path)
{
    m_currentPath = path;
    // The task bar and the window switcher show which file is open.
    setWindowTitle(path.isEmpty() ? kTitle : QFileInfo(path).fileName() + QStringLiteral(" \u2013 ") + kTitle);
}

void SkrivaWindow::setBusy(bool busy)
{
    m_text->setReadOnly(busy);
    // Keys typed meanwhile do nothing: the pointer says so over the box, and the buttons that
    // do nothing now are drawn inactive ("ny" and "öppna" stop a load, so they stay).
    m_text->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    const bool saving = busy && m_saveJob;
    // A button that is about to be inactive gives the keyboard back to the box, not to the next
    // button ("bye" among them).
    if (busy && (m_save->hasFocus() || m_saveAs->hasFocus() || (saving && (m_new->hasFocus() || m_open->hasFocus()))))
        m_text->setFocus(Qt::OtherFocusReason);
    for (QPushButton *b : {m_save, m_saveAs})
        b->setEnabled(!busy);
    for (QPushButton *b : {m_new, m_open})
        b->setEnabled(!saving);
    if (!busy)
        Q_EMIT loadOrSaveEnded();
}

void SkrivaWindow::startLoad(const QString &path)
{
    m_loadPath = path;
    m_load = new BackgroundLoad(path, this, m_workers.watch);
    connect(m_load, &BackgroundLoad::decided, this, &SkrivaWindow::loadDecided);
    m_progress->setValue(0);
    m_progressDelay.start();
    setBusy(true);
}

void SkrivaWindow::loadDecided()
{
    const LoadResult::Status status = m_load->status();
    if (status != LoadResult::Status::Loaded) {
        // Nothing of the file was shown; its worker has ended.
        disconnect(m_load, nullptr, this, nullptr);
        m_load->deleteLater();
        m_load = nullptr;
        m_progressDelay.stop();
        m_progress->hide();
        // A file that is no text is refused whole: the text and its file stay as they were.
        // Otherwise there is no current file, so "spara" cannot write over one that was not read.
        if (status != LoadResult::Status::NotText) {
            setCurrentPath({});
            m_loaded.reset();
        }
        ui::showMessage(m_label, core::messages::failed);
        setBusy(false);
        // An unsaved text stays in the box, perhaps without its file now: its copy says so.
        if (m_text->document()->isModified())
            m_recovery->changed();
        return;
    }
    // The text in the box goes for the file's.
    m_recovery->discard();
    m_format = m_load->format();
    m_text->setWordWrapMode(m_load->veryLongWord() ? QTextOption::WrapAnywhere
                                                    : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_feeder = new DocumentTextFeeder(m_load, m_text, this);
    connect(m_feeder, &DocumentTextFeeder::fed, this,
            [this] { m_progress->setValue(int(m_load->progress() * 1000)); });
    connect(m_feeder, &DocumentTextFeeder::finished, this, &SkrivaWindow::finishLoad);
    m_feeder->start();
}

void SkrivaWindow::finishLoad()
{
    // (This comes from the feeder's own turn.)
    m_feeder->deleteLater();
    m_feeder = nullptr;
    delete m_load;
    m_progressDelay.stop();
    m_progress->hide();
    m_text->document()->setModified(false);
    m_recovery->discard();
    setCurrentPath(m_loadPath);
    m_loaded = stampOf(m_loadPath);
    m_label->setText(m_currentPath);
    m_save->show();
    setBusy(false);
}

void SkrivaWindow::cancelLoad()
{
    if (!m_load)
        return;
    const bool inBox = m_feeder;
    delete m_feeder;
    delete m_load; // stops and joins the worker
    m_progressDelay.stop();
    m_progress->hide();
    if (inBox) {
        // The old text is gone and the new one is half in: neither is there to keep.
        setBoxText(m_text, QString());
        setCurrentPath({});
        m_format = TextFormat();
    }
    setBusy(false);
}

void SkrivaWindow::writeTo(const QString &path)
{
    m_savePath = path;
    // What the editor creates in the data folder is the user's alone, as everything there.
    const bool inDataFolder = !m_dataRoot.isEmpty() && QFileInfo(path).absoluteFilePath().startsWith(m_dataRoot);
    auto taker = std::make_unique<DocumentTextTaker>(m_text->document(), nullptr, m_workers.takeAtOnce);
    m_saveJob = new BackgroundSave(path, std::move(taker), m_format,
                                   inDataFolder ? std::optional(core::privateFileMode) : std::nullopt, this,
                                   m_workers.watch);
    connect(m_saveJob, &BackgroundSave::done, this, &SkrivaWindow::saveEnded);
    setBusy(true);
}

void SkrivaWindow::saveEnded()
{
    const std::optional<TextFormat> written = m_saveJob->result();
    disconnect(m_saveJob, nullptr, this, nullptr);
    m_saveJob->deleteLater();
    m_saveJob = nullptr;
    if (written) {
        setCurrentPath(m_savePath);
        m_format = *written;
        m_loaded = stampOf(m_savePath);
        // The box was read-only while it saved: what it holds is the file.
        m_text->document()->setModified(false);
        m_recovery->discard();
        m_label->setText(m_currentPath);
        m_save->show();
    } else {
        ui::showMessage(m_label, core::messages::failed);
    }
    setBusy(false);
    // A close waited for the file to be whole; after a failed save the text is in no file, so
    // the window stays with "fel" rather than let it go unseen.
    if (std::exchange(m_closeWhenSaved, false) && written)
        close();
}

void SkrivaWindow::finishSaveNow()
{
    if (!m_saveJob)
        return;
    m_saveJob->wait();
    saveEnded();
}

} // namespace text

#include "notepad_window.h"

#include "core/messages.h"
#include "text_box.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace text {

NotepadWindow::NotepadWindow(const ui::AppContext &context) :
    NotepadWindow(context, standardRecovery(context.data.recoveryFolder()))
{}

NotepadWindow::NotepadWindow(const ui::AppContext &context, Recovery &&recovery) : m_path(context.data.notesFile())
{
    ui::setupWindow(this, {"notepad", QStringLiteral("notepad"), 5775, 6600, QPoint(5550, 300), 0x80000005,
                           ui::Border::SizableTool, false});

    m_text = ui::textBox(this, "text", QString(), {0, 0, 5775, 6375});
    ui::setFont(m_text, u"Tahoma", 9);
    keepLineBreaksPlain(m_text);

    m_spara = ui::fixedsysButton(this, "spara", QStringLiteral("spara"), {0, 6360, 2895, 255}, 0x00FF00);
    m_spara->hide();

    auto *avsluta =
        ui::fixedsysButton(this, "avsluta", QStringLiteral("bye"), {2880, 6360, 2895, 255}, 0x0000FF);

    m_langd = ui::lineEdit(this, "txtlangd", QString(), {960, 5280, 615, 285});

    ui::nameControls(this, {
                               {"text", "anteckningar"},
                               {"txtlangd", "meddelande"},
                           });

    ui::setTabOrder({m_text, m_spara, avsluta, m_langd});

    m_recovery = new RecoveryKeeper(this, std::move(recovery), QStringLiteral("notepad"), m_text->document(), [this] {
        RecoveryCopy copy;
        copy.format = m_format;
        return copy;
    });

    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_spara->isHidden())
            m_spara->show();
        if (m_loading)
            return;
        // Undone back to what the file holds, the text needs no copy.
        if (m_text->document()->isModified())
            m_recovery->changed();
        else
            m_recovery->discard();
    });
    connect(m_spara, &QPushButton::clicked, this, [this] { saveNotes(); });
    connect(avsluta, &QPushButton::clicked, this, [this] {
        if (saveNotes())
            close();
    });

    // Saves where "spara" and "bye" would (not a notes file that could not be read); the window
    // stays open.
    ui::onKey(this, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveNotes(); });

    loadNotes();
    offerRecovery();
}

void NotepadWindow::closeEvent(QCloseEvent *event)
{
    // Closing lets the unsaved text go, as it always did.
    m_recovery->windowClosed();
    QWidget::closeEvent(event);
}

void NotepadWindow::loadNotes()
{
    LoadResult loaded = loadTextFile(m_path);
    switch (loaded.status) {
    case LoadResult::Status::Loaded:
        m_format = loaded.content.format;
        m_loading = true;
        setBoxText(m_text, loaded.content.text);
        m_loading = false;
        break;
    case LoadResult::Status::Missing:
        // Created by the first save.
        m_format = TextFormat();
        break;
    case LoadResult::Status::Unreadable:
    case LoadResult::Status::NotText:
        m_locked = true;
        m_text->setReadOnly(true);
        fail();
        break;
    }
    m_text->document()->setModified(false);
    m_spara->hide();
}

void NotepadWindow::offerRecovery()
{
    if (m_locked) {
        // The window never writes these notes, so a copy left from a crash stays where it is.
        m_recovery->disable();
        return;
    }
    const auto copy = m_recovery->leftOver();
    if (!copy)
        return;
    if (!m_recovery->ask(this, {copy->time, false, windowTitle()})) {
        m_recovery->discard();
        return;
    }
    // In as an unsaved change; the copy on disk already holds it.
    if (copy->format)
        m_format = *copy->format;
    m_loading = true;
    setBoxText(m_text, copy->text);
    m_loading = false;
    m_text->document()->setModified(true);
    m_spara->show();
}

// False when the notes are not on disk: the window must then stay open.
bool NotepadWindow::saveNotes()
{
    if (m_locked)
        return true;
    const auto written = saveTextFile(m_path, boxText(m_text), m_format);
    if (!written) {
        fail();
        m_spara->show();
        return false;
    }
    m_format = *written;
    m_text->document()->setModified(false);
    m_recovery->discard();
    // The spare box is the user's otherwise: take back only the failure shown in it.
    if (m_langd->text() == core::messages::failed)
        m_langd->clear();
    m_spara->hide();
    return true;
}

void NotepadWindow::fail()
{
    ui::showMessage(m_langd, core::messages::failed);
}

} // namespace text

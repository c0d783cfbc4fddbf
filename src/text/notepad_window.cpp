#include "notepad_window.h"

#include "core/messages.h"
#include "text_box.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace text {

NotepadWindow::NotepadWindow(const ui::AppContext &context) : m_path(context.data.notesFile())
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

    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_spara->isHidden())
            m_spara->show();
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
}

void NotepadWindow::loadNotes()
{
    LoadResult loaded = loadTextFile(m_path);
    switch (loaded.status) {
    case LoadResult::Status::Loaded:
        m_format = loaded.content.format;
        setBoxText(m_text, loaded.content.text);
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
    m_spara->hide();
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

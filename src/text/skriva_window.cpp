#include "skriva_window.h"

#include "core/messages.h"
#include "text_box.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace text {
namespace {
const QString kNewText = QStringLiteral("  ny text");

QPushButton *whiteButton(QWidget *parent, const char *name, const QString &caption, ui::Rect r)
{
    return ui::fixedsysButton(parent, name, caption, r, 0xFFFFFF);
}
} // namespace

SkrivaWindow::SkrivaWindow(std::unique_ptr<FileDialog> dialog) : m_dialog(std::move(dialog))
{
    ui::setupWindow(this, {"skriva", QStringLiteral("skriva"), 5520, 5520, std::nullopt, 0xFFFFFF,
                           ui::Border::FixedTool, false});

    m_text = ui::textBox(this, "text", QString(), {0, 0, 5535, 5295});
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::setFont(m_text, u"Tahoma", 9);
    keepLineBreaksPlain(m_text);

    auto *ny = whiteButton(this, "Command1", QStringLiteral("ny"), {0, 5280, 375, 255});
    auto *oppna = whiteButton(this, "oppna", QStringLiteral("öppna"), {360, 5280, 735, 255});
    auto *sparaSom = whiteButton(this, "spara", QStringLiteral("spara som"), {1080, 5280, 1215, 255});
    m_save = whiteButton(this, "save", QStringLiteral("spara"), {2280, 5280, 735, 255});

    m_label = ui::label(this, "Label1", kNewText, {3000, 5280, 2055, 255});
    ui::setBackground(m_label, 0xFFFFFF);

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

    // Load
    m_save->hide();
}

SkrivaWindow::~SkrivaWindow() = default;

SkrivaWindow *SkrivaWindow::create(const ui::AppContext &context)
{
    auto *window = new SkrivaWindow(nullptr);
    window->m_dialog = std::make_unique<DesktopFileDialog>(window, context.data.textFolder());
    return window;
}

void SkrivaWindow::newText()
{
    m_currentPath.clear();
    m_format = TextFormat();
    setBoxText(m_text, QString());
    m_save->hide();
    m_label->setText(kNewText);
}

void SkrivaWindow::openFile()
{
    const auto path = m_dialog->openFileName();
    if (!path)
        return;
    LoadResult loaded = loadTextFile(*path);
    switch (loaded.status) {
    case LoadResult::Status::Loaded:
        break;
    case LoadResult::Status::NotText:
        // Refused whole: the text and the file it belongs to stay as they were.
        ui::showMessage(m_label, core::messages::failed);
        return;
    case LoadResult::Status::Missing:
    case LoadResult::Status::Unreadable:
        // No current file, so "spara" cannot write over a file that was not read.
        m_currentPath.clear();
        ui::showMessage(m_label, core::messages::failed);
        return;
    }
    m_currentPath = *path;
    m_format = loaded.content.format;
    setBoxText(m_text, loaded.content.text);
    m_label->setText(m_currentPath);
    m_save->show();
}

void SkrivaWindow::saveFile()
{
    if (m_currentPath.isEmpty()) {
        saveFileAs();
        return;
    }
    writeTo(m_currentPath);
}

void SkrivaWindow::saveFileAs()
{
    const auto path = m_dialog->saveFileName();
    if (!path)
        return;
    if (path->isEmpty()) {
        m_currentPath.clear();
        ui::showMessage(m_label, core::messages::failed);
        return;
    }
    writeTo(*path);
}

bool SkrivaWindow::writeTo(const QString &path)
{
    const auto written = saveTextFile(path, boxText(m_text), m_format);
    if (!written) {
        ui::showMessage(m_label, core::messages::failed);
        return false;
    }
    m_currentPath = path;
    m_format = *written;
    m_label->setText(m_currentPath);
    m_save->show();
    return true;
}

} // namespace text

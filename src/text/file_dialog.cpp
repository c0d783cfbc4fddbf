/*
 * Runs a modal file dialog for opening or saving and returns the chosen path, or nullopt on
 * cancel; both modes share one remembered folder and file name, so a save starts where the last
 * open ended.
 */
#include "file_dialog.h"

#include "ui/dialog_focus.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace text {

DesktopFileDialog::DesktopFileDialog(QWidget *parent, QString startFolder, QString fallbackFolder) :
    m_parent(parent), m_folder(std::move(startFolder)), m_fallback(std::move(fallbackFolder))
{}

std::optional<QString> DesktopFileDialog::openFileName()
{
    return run(false);
}
std::optional<QString> DesktopFileDialog::saveFileName()
{
    return run(true);
}

std::optional<QString> DesktopFileDialog::run(bool save)
{
    // Checked anew at each run, since the folder may have vanished in between; with an empty
    // fallback the folder is passed on unchecked.
    const bool gone = !m_fallback.isEmpty() && !QFileInfo(m_folder).isDir();
    ui::ReturningDialog<QFileDialog> dialog(m_parent, QStringLiteral("kovra"), gone ? m_fallback : m_folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(m_fileName);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // When a dialog closes the desktop may hand the keyboard to another of the program's windows.
    if (m_parent) {
        m_parent->raise();
        m_parent->activateWindow();
    }
    // A cancel returns before the folder and name are updated, so the earlier ones stay.
    if (!accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    // The next use starts where this one ended.
    const QFileInfo chosen(path);
    // For /a/b/c.txt the next dialog starts in /a/b with c.txt selected.
    m_folder = chosen.absolutePath();
    m_fileName = chosen.fileName();
    return path;
}

} // namespace text

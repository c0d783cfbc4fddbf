#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace text {

// The editor's file dialog: a full path, or nullopt when the user cancelled.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
    virtual std::optional<QString> openFileName() = 0;
    virtual std::optional<QString> saveFileName() = 0;
};

// The desktop's file dialog, titled "kovra", starting in the given folder with "tromb.txt" and
// then with the name chosen last; a name typed without a suffix gets ".txt". Saving asks before
// overwriting a file, opening insists on an existing one. When the folder to start in is gone,
// the dialog starts in the fallback folder (the data folder) instead of the working directory.
class DesktopFileDialog : public FileDialog
{
public:
    DesktopFileDialog(QWidget *parent, QString startFolder, QString fallbackFolder = {});
    std::optional<QString> openFileName() override;
    std::optional<QString> saveFileName() override;

private:
    std::optional<QString> run(bool save);

    QWidget *m_parent;
    QString m_folder;
    QString m_fallback;
    QString m_fileName = QStringLiteral("tromb.txt");
};

} // namespace text

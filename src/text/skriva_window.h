#pragma once

#include "file_dialog.h"
#include "text_file.h"
#include "ui/app_context.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace text {

// The text editor: one box, "ny", "öppna", "spara som", "spara" and "bye". The file being
// edited is shown in Label1; any failure shows "fel" there and changes no file.
class SkrivaWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SkrivaWindow(std::unique_ptr<FileDialog> dialog);
    ~SkrivaWindow() override;

    // The window with the desktop's file dialog.
    static SkrivaWindow *create(const ui::AppContext &context);

private:
    void newText();
    void openFile();
    void saveFile();
    void saveFileAs();
    bool writeTo(const QString &path);

    std::unique_ptr<FileDialog> m_dialog;
    QString m_currentPath; // empty: "spara" asks for a name
    TextFormat m_format;   // of the text in the box
    QPlainTextEdit *m_text;
    QPushButton *m_save;
    QLabel *m_label;
};

} // namespace text

#include "restore_question.h"

#include "ui/look.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

namespace text {

QString restoreQuestionText(const RestoreOffer &offer)
{
    const QString when = offer.time.isValid()
                             ? QStringLiteral(" från ") + offer.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : QString();
    // Whose text: the window, and the editor's file by its name (the whole path is the tooltip).
    QString whose;
    if (!offer.window.isEmpty())
        whose = QStringLiteral(" i ") + offer.window;
    if (!offer.path.isEmpty())
        whose += QStringLiteral(" (%1)").arg(QFileInfo(offer.path).fileName());
    QString text = QStringLiteral("Osparad text%1%2 finns. Vill du återställa den?").arg(whose, when);
    if (offer.fileChanged)
        text += QStringLiteral("\n\nFilen har ändrats på disken sedan dess.");
    return text;
}

bool MessageBoxRestoreQuestion::restore(QWidget *window, const RestoreOffer &offer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("kovra"), restoreQuestionText(offer),
                    QMessageBox::Yes | QMessageBox::No, window);
    // The program's own colours and font, as on its windows: a platform theme may put its own
    // font on the application once the event loop runs (qt6ct does).
    box.setPalette(ui::fixedPalette());
    box.setFont(ui::defaultFont());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (!offer.path.isEmpty()) {
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setToolTip(offer.path);
    }
    return box.exec() == QMessageBox::Yes;
}

} // namespace text

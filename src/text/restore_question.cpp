#include "restore_question.h"

#include <QMessageBox>

namespace text {

QString restoreQuestionText(const RestoreOffer &offer)
{
    const QString when = offer.time.isValid()
                             ? QStringLiteral(" från ") + offer.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : QString();
    QString text = QStringLiteral("Osparad text%1 finns. Vill du återställa den?").arg(when);
    if (offer.fileChanged)
        text += QStringLiteral("\n\nFilen har ändrats på disken sedan dess.");
    return text;
}

bool MessageBoxRestoreQuestion::restore(QWidget *window, const RestoreOffer &offer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("kovra"), restoreQuestionText(offer),
                    QMessageBox::Yes | QMessageBox::No, window);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace text

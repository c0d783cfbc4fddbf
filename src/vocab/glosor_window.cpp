/*
 * Shows a borderless menu of three buttons: two open another window by its form name and close the
 * menu, the third just closes it.
 */
#include "glosor_window.h"

#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QPushButton>

namespace vocab {

GlosorWindow::GlosorWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"glosor", QStringLiteral("glosor"), 4215, 1455, QPoint(270, 1920), 0x000000,
                           ui::Border::None, false});

    const auto menuButton = [this](const char *name, const QString &caption, int y, ui::Colour colour) {
        return ui::fixedsysButton(this, name, caption, {0, y, 4215, 495}, colour);
    };
    // The buttons are 495 high but 480 apart, so neighbours overlap by 15, and the last ends at
    // 960 + 495 = 1455, the window's height.
    auto *bygg = menuButton("cmdbygg", QStringLiteral("Bygg glosor"), 0, 0x008000);
    auto *test = menuButton("cmdtest", QStringLiteral("Testa glosor"), 480, 0x00C000);
    auto *bye = menuButton("Command1", QStringLiteral("bye"), 960, 0x0000FF);
    ui::setTabOrder({test, bygg, bye});
    // No title bar, so no close box: Escape closes it.
    ui::pressOnKey(this, Qt::Key_Escape, bye);

    const auto open = [this](const QString &form) {
        // Show first, then close: if this were the last visible window, closing it first could end
        // the program.
        m_context.windows.show(form);
        close();
    };
    connect(bygg, &QPushButton::clicked, this, [open] { open(QStringLiteral("glosbygg")); });
    connect(test, &QPushButton::clicked, this, [open] { open(QStringLiteral("glostest")); });
    connect(bye, &QPushButton::clicked, this, &QWidget::close);
}

} // namespace vocab

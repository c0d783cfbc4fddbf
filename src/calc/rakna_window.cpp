#include "rakna_window.h"

#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QWindow>

namespace calc {

RaknaWindow::RaknaWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"rakna", QStringLiteral("rakna"), 4350, 2895, QPoint(645, 1395), std::nullopt,
                           ui::Border::None, false});

    const auto big = [this](const char *name, const QString &caption, ui::Rect r, ui::Colour bg) {
        auto *b = ui::button(this, name, caption, r, bg);
        ui::setFont(b, u"Century Gothic", 12, true);
        return b;
    };
    auto *cmdypk = big("cmdypk", QStringLiteral("YPK"), {0, 0, 2175, 1455}, 0xFF0000);
    auto *cmdcigg = big("cmdcigg", QStringLiteral("cigaretter"), {2160, 0, 2175, 1455}, 0x00FF00);
    auto *cmdexit = big("cmdexit", QStringLiteral("bye"), {0, 1440, 2175, 1455}, 0x0000FF);
    auto *cmdovanlig =
        big("cmdovanlig", QStringLiteral("ovanliga knappen"), {2160, 1440, 2175, 1455}, 0x00FFFF);
    ui::setTabOrder({cmdypk, cmdcigg, cmdexit, cmdovanlig});
    // No title bar, so no close box: Escape closes it.
    ui::pressOnKey(this, Qt::Key_Escape, cmdexit);

    // The calculator is shown before the menu goes; the ypk window only after it has gone.
    connect(cmdcigg, &QPushButton::clicked, this, [this] {
        QWidget *cigg = m_context.windows.show(QStringLiteral("cigg"));
        // Closing the menu while the desktop has not yet given the calculator the keyboard would
        // have it hand the keyboard to another window first; the menu goes once the calculator
        // has it (or anything else has).
        if (!isActiveWindow() || !cigg || cigg->isActiveWindow())
            return void(close());
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
            if (now != windowHandle())
                close();
        });
    });
    connect(cmdypk, &QPushButton::clicked, this, [this] {
        close();
        m_context.windows.show(QStringLiteral("ypk"));
    });
    connect(cmdexit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdovanlig, &QPushButton::clicked, this,
            [cmdovanlig] { cmdovanlig->setText(QStringLiteral("tromb ban vilp")); });
}

} // namespace calc

/*
 * Builds the start window: a password box, a status label, seven hidden menu buttons and an exit
 * button that is visible from the start. A click on ok scrambles the typed text inside the box and
 * checks it against the password file; a match empties the box and shows the menu. Each menu
 * button then asks the window manager for the form named in its table row.
 */
#include "start_window.h"

#include "core/messages.h"
#include "password_scrambler.h"
#include "password_store.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

StartWindow::StartWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"start", QStringLiteral("kovra >< harvlund"), 5460, 5565, QPoint(45, 330),
                           0x80000012, ui::Border::FixedSingle});

    ui::whiteOnBlackLabel(this, "titel", QStringLiteral("kovra >< harvlund"), {360, 240, 4815, 495}, 18);

    m_pass = ui::lineEdit(this, "txtpass", QString(), {120, 3360, 1215, 285});
    ui::setPasswordMask(m_pass);
    ui::setFont(m_pass, u"Symbol", 8.25);

    auto *ok = ui::button(this, "cmdpass", QStringLiteral("ok"), {1320, 3360, 615, 315});

    m_info = ui::whiteOnBlackLabel(this, "info", QStringLiteral("password needed.."), {120, 3720, 1215, 615});
    ui::fitLabel(m_info);

    struct Menu
    {
        const char *name;
        const char *caption;
        int y;
        ui::Colour colour;
        const char *form;
    };
    // Rows run from the top of the window down, and buttons keeps their order. The reveal order
    // and the tab order below pick buttons by row index, so a row added or moved here changes what
    // those indexes mean, and the array sizes must follow the row count.
    static const Menu menus[] = {
        {"cmdspela", "spela", 1080, 0x0000FF, "spela"},
        {"cmdpass2", "lösenord", 1440, 0x0080FF, "losenord"},
        {"cmdnotes", "notes", 1800, 0x00C0C0, "notepad"},
        {"cmdglosor", "glosor", 2160, 0x00C000, "glosor"},
        {"cmdskriv", "skriv", 2520, 0xC0C000, "skriva"},
        {"cmdbyggare", "byggare", 2880, 0xFF8080, "byggare"},
        {"cmdcalc", "räkna", 3240, 0xFF0000, "rakna"},
    };
    std::array<QPushButton *, 7> buttons{};
    for (size_t i = 0; i < std::size(menus); ++i) {
        const Menu &m = menus[i];
        auto *b =
            ui::fixedsysButton(this, m.name, QString::fromUtf8(m.caption), {4080, m.y, 1095, 375}, m.colour);
        // An explicit hide keeps the button hidden when the window itself is shown.
        b->hide();
        const QString form = QString::fromLatin1(m.form);
        connect(b, &QPushButton::clicked, this, [this, form] { m_context.windows.show(form); });
        buttons[i] = b;
    }
    // Revealed in this order: lösenord first, then the rest from the top.
    m_menu = {buttons[1], buttons[0], buttons[2], buttons[3], buttons[4], buttons[5], buttons[6]};

    auto *avsluta =
        ui::fixedsysButton(this, "cmdavsluta", QStringLiteral("avsluta"), {4080, 5040, 1095, 255}, 0x0000C0);

    ui::nameControls(this, {{"txtpass", "ditt lösenord"}});

    // Tab order differs from the order on screen: avsluta comes between notes and glosor, though
    // it sits at the bottom.
    ui::setTabOrder({m_pass, ok, buttons[0], buttons[1], buttons[2], avsluta, buttons[3], buttons[4],
                     buttons[5], buttons[6]});

    connect(ok, &QPushButton::clicked, this, &StartWindow::checkPassword);
    connect(avsluta, &QPushButton::clicked, this, [] { QCoreApplication::exit(0); });
}

void StartWindow::showSetupFailure()
{
    ui::showMessage(m_info, core::messages::failed);
}

void StartWindow::checkPassword()
{
    // The left side must run first, since it leaves the scrambled text in the box for the right
    // side to read. The shell:: prefix picks the free function over this method of the same name.
    if (!scrambleInPlace(m_pass) ||
        shell::checkPassword(m_context.data.passwordFile(), m_pass->text()) != PasswordCheck::Match) {
        ui::showMessage(m_info, core::messages::failed);
        return;
    }
    ui::showMessage(m_info, QStringLiteral("ok"));
    m_pass->clear();
    for (QPushButton *b : m_menu)
        b->show();
}

} // namespace shell

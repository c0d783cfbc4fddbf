/*
 * Builds a fixed-layout calculator window that turns a drink's strength, amount and price into two
 * figures, and wires up its controls. The constructor makes and connects everything; after that
 * calculate() changes what is shown, by passing the raw texts of the three boxes to the
 * calculation functions and putting their answers in the result labels. Nothing computed is kept,
 * so the boxes are the whole input of each run.
 */
#include "ypk_window.h"

#include "calculations.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calc {

YpkWindow::YpkWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"ypk", QStringLiteral("ypk-alc 1.0"), 3030, 3990, QPoint(2595, 1935), 0xFFC0FF,
                           ui::Border::None, false});
    ui::setFont(this, u"Fixedsys", 9);

    const auto heading = [this](const char *name, const QString &caption, ui::Rect r) {
        auto *l = ui::label(this, name, caption, r);
        ui::setTextColour(l, 0x000000);
        ui::setFont(l, u"Verdana", 8.25, true);
        return l;
    };
    // The caption has to be made before its box, because the box is set as its buddy here.
    const auto box = [this](const char *name, const QString &text, ui::Rect r, QLabel *label) {
        auto *e = ui::lineEdit(this, name, text, r);
        label->setBuddy(e);
        // Enter computes, as "beräkna" does.
        connect(e, &QLineEdit::returnPressed, this, &YpkWindow::calculate);
        ui::setBackground(e, 0x8000000E);
        ui::setFont(e, u"MS Sans Serif", 8.25);
        return e;
    };
    // Serves captions and values alike, so that each pair shares its colours; only the weight of
    // the font differs.
    const auto result = [this](const char *name, const QString &caption, ui::Rect r, bool bold) {
        auto *l = ui::label(this, name, caption, r);
        ui::setBackground(l, 0xFF80FF);
        ui::setTextColour(l, 0xFFFFFF);
        ui::setFont(l, u"Verdana", 9, bold);
        return l;
    };

    auto *lab1 = heading("lab1", QStringLiteral("Procent halt %"), {360, 120, 855, 375});
    auto *lab2 = heading("lab2", QStringLiteral("Mängd (cl)"), {1200, 120, 615, 495});
    auto *lab3 = heading("lab3", QStringLiteral("Pris (kr)"), {1920, 120, 615, 495});
    // The starting texts would give 5.3 * 50 / 40 = 6.625 cl and, at 10 kr, a factor of 6.625 / 10
    // * 10 = 6.625. Both results stay empty until the first calculation.
    m_procent = box("procent", QStringLiteral("5.3"), {360, 600, 735, 285}, lab1);
    m_mangd = box("mangd", QStringLiteral("50"), {1080, 600, 735, 285}, lab2);
    m_pris = box("pris", QStringLiteral("10"), {1800, 600, 735, 285}, lab3);
    auto *command1 = ui::button(this, "Command1", QStringLiteral("beräkna"), {1080, 960, 735, 255});
    ui::setFont(command1, u"MS Sans Serif", 8.25);
    auto *label3 = result("Label3", QStringLiteral("ypk-faktor:"), {360, 1320, 1335, 255}, true);
    m_utr1 = result("utr1", QString(), {1680, 1320, 855, 375}, false);
    auto *label4 = result("Label4", QStringLiteral("antal cl 40%ig sprit:"), {360, 1560, 1335, 495}, true);
    m_utr2 = result("utr2", QString(), {1680, 1680, 855, 375}, false);
    // The captions label the results for a screen reader.
    label3->setBuddy(m_utr1);
    label4->setBuddy(m_utr2);
    ui::fitLabel(m_utr1);
    ui::fitLabel(m_utr2);
    auto *label5 =
        ui::label(this, "Label5",
                  QStringLiteral("ypk = yrsel per krona. ypkfaktor = antal cl av 40%ig sprit (omräknat) "
                                 "man får för 10 kr."),
                  {360, 2160, 2175, 855});
    ui::setBackground(label5, 0x000000);
    ui::setTextColour(label5, 0xFFFFFF);
    ui::setFont(label5, u"Verdana", 8.25);
    // No font of its own: it shows the window's.
    auto *cmdexit = ui::button(this, "cmdexit", QStringLiteral("bye"), {2280, 3360, 735, 615}, 0x0000FF);

    ui::nameControls(this, {
                               {"procent", "procent halt"},
                               {"mangd", "mängd i cl"},
                               {"pris", "pris i kr"},
                           });

    ui::setTabOrder({m_procent, m_mangd, m_pris, command1, cmdexit});
    // No title bar, so no close box: Escape presses "bye".
    ui::pressOnKey(this, Qt::Key_Escape, cmdexit);

    connect(command1, &QPushButton::clicked, this, &YpkWindow::calculate);
    // The menu closed itself when it opened this window, so leaving has to ask the window manager
    // for it again.
    connect(cmdexit, &QPushButton::clicked, this, [this] {
        close();
        m_context.windows.show(QStringLiteral("rakna"));
    });
}

// Runs for Enter in a box and for the button. The price is passed to the factor alone, so one that
// cannot be used has no effect on the spirit amount.
void YpkWindow::calculate()
{
    // The spirit amount first, then the factor, each from a fresh reading of the boxes.
    ui::showMessage(m_utr2, spiritCentilitresText(m_procent->text(), m_mangd->text()));
    // For 5 %, 33 cl and 15 kr the amount is 5 * 33 / 40 = 4.125 cl and the factor 4.125 / 15 * 10
    // = 2.75 cl.
    ui::showMessage(m_utr1, ypkFactorText(m_procent->text(), m_mangd->text(), m_pris->text()));
}

} // namespace calc

#include "cigg_window.h"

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

CiggWindow::CiggWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"cigg", QStringLiteral("ciggaretter"), 2595, 3585, std::nullopt, 0xE0E0E0,
                           ui::Border::None, false});

    // Made first so that it heads the focus chain: it is first in tab order and has the focus
    // when the window opens. It reaches past the window's edge and is cut off there.
    auto *exit = ui::button(this, "exit", QStringLiteral("Bye"), {2040, 3120, 615, 495}, 0x0000FF);
    ui::setFont(exit, u"MS Sans Serif", 8.25, true);

    const auto small = [this](const char *name, const QString &caption, ui::Rect r) {
        auto *l = ui::label(this, name, caption, r);
        ui::setFont(l, u"Tahoma", 9);
        return l;
    };
    const auto box = [this](const char *name, const QString &text, ui::Rect r, QLabel *label) {
        auto *e = ui::lineEdit(this, name, text, r);
        label->setBuddy(e);
        // Enter computes, as "Go" does.
        connect(e, &QLineEdit::returnPressed, this, &CiggWindow::calculate);
        return e;
    };
    auto *lab1 = ui::label(this, "lab1", QStringLiteral("Ciggkostnader"), {0, 0, 2775, 495});
    ui::setFont(lab1, u"Tahoma", 20.25);
    auto *lab2 = small("lab2", QStringLiteral(" Paketpris:"), {0, 600, 975, 255});
    m_pris = box("txtpris", QStringLiteral("38.50"), {960, 600, 735, 285}, lab2);
    auto *lab3 = small("lab3", QStringLiteral(" Cigg/dag"), {0, 840, 975, 255});
    m_dag = box("txtdag", QStringLiteral("10"), {960, 840, 735, 285}, lab3);
    auto *lab4 = small("lab4", QStringLiteral(" Dagar"), {0, 1080, 975, 255});
    m_dagar = box("txtdagar", QStringLiteral("30"), {960, 1080, 735, 285}, lab4);
    auto *go = ui::button(this, "go", QStringLiteral("Go"), {1800, 600, 495, 735}, 0xFFC0C0);
    ui::setFont(go, u"Tahoma", 12, true);
    auto *lab5 = small("lab5", QStringLiteral(" Pengar"), {0, 1680, 975, 255});
    m_pengar = ui::label(this, "pengar", QString(), {960, 1680, 735, 255});
    // The caption labels the result for a screen reader.
    lab5->setBuddy(m_pengar);
    ui::setBackground(m_pengar, 0x80000005);
    ui::setTextColour(m_pengar, 0x80000008);
    ui::setBorder(m_pengar);
    ui::fitLabel(m_pengar);

    ui::nameControls(this, {
                               {"txtpris", "paketpris"},
                               {"txtdag", "cigg per dag"},
                               {"txtdagar", "dagar"},
                           });

    ui::setTabOrder({exit, m_pris, m_dag, m_dagar, go});
    // No title bar, so no close box: Escape presses "Bye".
    ui::pressOnKey(this, Qt::Key_Escape, exit);

    connect(go, &QPushButton::clicked, this, &CiggWindow::calculate);
    connect(exit, &QPushButton::clicked, this, [this] {
        close();
        m_context.windows.show(QStringLiteral("rakna"));
    });
}

void CiggWindow::calculate()
{
    // With the starting texts the sum is 38.50 / 20 * 10 * 30 = 577.5; a result that is not finite
    // shows the failure text in the same label.
    ui::showMessage(m_pengar, cigaretteCostText(m_pris->text(), m_dag->text(), m_dagar->text()));
}

} // namespace calc

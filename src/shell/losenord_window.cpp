/*
 * Lets the user replace the stored password by typing the old one once and the new one twice.
 * Pressing "byt" runs the checks in order and stops at the first that fails, with one and the same
 * message for each, so the label does not tell which it was. Passwords are compared with the store
 * and saved in scrambled form, and the scrambling happens inside the boxes themselves.
 */
#include "losenord_window.h"

#include "core/messages.h"
#include "password_scrambler.h"
#include "password_store.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/text_fit.h"
#include "ui/focus.h"
#include "ui/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {
LosenordWindow::LosenordWindow(const ui::AppContext &context) : m_context(context)
{
    ui::setupWindow(this, {"losenord", QStringLiteral("ändra lösenord"), 1710, 1935, std::nullopt, 0x000000,
                           ui::Border::FixedSingle});
    auto *focus = new ui::FocusEvents(this);

    m_info = ui::whiteOnBlackLabel(this, "info", QStringLiteral("byta lösenord"), {0, 0, 1575, 375});
    ui::fitLabel(m_info);

    struct Box
    {
        const char *name;
        const char *text;
        const char *label;
        const char *caption;
        int y;
    };
    static const Box boxes[] = {
        {"prev", "för. password", "labold", "old", 360},
        {"new1", "nytt password", "labnew1", "new", 600},
        {"new2", "nytt password", "labnew2", "new", 840},
    };
    QLineEdit *edits[3];
    // Lines up with boxes by index. The old password needs no flag, since whatever its box holds
    // must match the stored one. The focus handler copies the pointer, which leads to a member of
    // the window, because this array is gone when the constructor returns.
    bool *entered[3] = {nullptr, &m_new1Entered, &m_new2Entered};
    for (int i = 0; i < 3; ++i) {
        const Box &b = boxes[i];
        auto *edit = ui::lineEdit(this, b.name, QString::fromUtf8(b.text), {0, b.y, 1095, 285});
        ui::setPasswordMask(edit);
        ui::setFont(edit, u"Symbol", 8.25);
        auto *mark =
            ui::whiteOnBlackLabel(this, b.label, QString::fromLatin1(b.caption), {1200, b.y, 375, 255});
        mark->setBuddy(edit);
        // Entering a box empties it and marks its label red until the focus leaves.
        focus->onGotFocus(edit, [edit, mark, flag = entered[i]] {
            if (flag)
                *flag = true;
            edit->clear();
            ui::setTextColour(mark, 0x0000FF);
        });
        focus->onLostFocus(edit, [mark] { ui::setTextColour(mark, 0xFFFFFF); });
        edits[i] = edit;
    }
    m_prev = edits[0];
    m_new1 = edits[1];
    m_new2 = edits[2];

    auto *byt = ui::fixedsysButton(this, "byt", QStringLiteral("byt"), {0, 1200, 615, 375}, 0x008000);
    auto *avsluta =
        ui::fixedsysButton(this, "avsluta", QStringLiteral("avsluta"), {600, 1560, 975, 255}, 0x0000C0);

    ui::nameControls(this, {
                               {"prev", "gammalt lösenord"},
                               {"new1", "nytt lösenord"},
                               {"new2", "nytt lösenord igen"},
                           });

    ui::setTabOrder({m_prev, m_new1, m_new2, byt, avsluta});
    connect(byt, &QPushButton::clicked, this, &LosenordWindow::change);
    connect(avsluta, &QPushButton::clicked, this, &QWidget::close);
}

void LosenordWindow::change()
{
    const auto fail = [this] { ui::showMessage(m_info, core::messages::failed); };
    // From here the box holds the scrambled text, the form checkPassword() takes: with a shift of
    // 1, "abc" has become "bcd".
    if (!scrambleInPlace(m_prev))
        return fail();
    const QString path = m_context.data.passwordFile();
    // A new box never entered still holds "nytt password": refused as two that differ would be,
    // so a press of "byt" cannot set a password the user never typed.
    if (!m_new1Entered || !m_new2Entered || m_new1->text() != m_new2->text() ||
        checkPassword(path, m_prev->text()) != PasswordCheck::Match)
        return fail();
    // Only new1 is scrambled, so the comparison with new2 has to come before this, while both
    // boxes still hold what was typed. "ok" appears only once the file has been written.
    if (!scrambleInPlace(m_new1) || !storePassword(path, m_new1->text()))
        return fail();
    ui::showMessage(m_info, QStringLiteral("ok"));
}

} // namespace shell

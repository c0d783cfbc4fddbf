/*
 * Shows two editable lists side by side and passes each button press to the organiser, which holds
 * the entries and writes their files. A press travels from the side's controls to an organiser
 * call, and the outcome it returns decides what the screen changes: the message, a refill of both
 * list boxes, or one row appended. The list boxes are only a copy of the organiser's rows in the
 * same order, and the code relies on this when it passes a box's row number as an entry's
 * position.
 */
#include "byggare_window.h"

#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lists {
namespace {

QLabel *heading(QWidget *parent, const char *name, const QString &caption, ui::Rect r)
{
    return ui::fixedsysLabel(parent, name, caption, r, 0x000000, 0x8000000E);
}

} // namespace

ByggareWindow::ByggareWindow(const ui::AppContext &context) :
    m_organiser(context.data.file(QStringLiteral("bygg1.kovra")),
                context.data.file(QStringLiteral("bygg2.kovra")))
{
    ui::setupWindow(this, {"byggare", QStringLiteral("byggaren"), 8655, 5565, std::nullopt, 0x000000,
                           ui::Border::Sizable, true});

    heading(this, "Label1", QStringLiteral("Skola:"), {0, 0, 720, 225});
    auto *lstbygg = ui::listBox(this, "lstbygg", {0, 240, 3255, 3570});
    auto *cmddel =
        ui::fixedsysButton(this, "cmddel", QStringLiteral("delete"), {0, 3840, 855, 255}, 0x0000FF);
    auto *cmdadd = ui::fixedsysButton(this, "cmdadd", QStringLiteral("add"), {840, 3840, 495, 255}, 0x008000);
    auto *cmdmove =
        ui::fixedsysButton(this, "cmdmove", QStringLiteral(">"), {2880, 3840, 255, 255}, 0x00FF00);
    auto *txtsak = ui::lineEdit(this, "txtsak", QString(), {0, 4080, 3255, 285});
    heading(this, "Label2", QStringLiteral("Annat:"), {3240, 0, 720, 225});
    auto *lstbygg2 = ui::listBox(this, "lstbygg2", {3240, 240, 3255, 3570});
    auto *cmdmove2 =
        ui::fixedsysButton(this, "cmdmove2", QStringLiteral("<"), {3360, 3840, 255, 255}, 0x00FF00);
    auto *cmddel2 =
        ui::fixedsysButton(this, "cmddel2", QStringLiteral("delete"), {3600, 3840, 855, 255}, 0x0000FF);
    auto *cmdadd2 =
        ui::fixedsysButton(this, "cmdadd2", QStringLiteral("add"), {4440, 3840, 495, 255}, 0x008000);
    auto *txtsak2 = ui::lineEdit(this, "txtsak2", QString(), {3240, 4080, 3255, 285});
    m_info = ui::label(this, "info", QString(), {840, 4680, 1455, 495});
    ui::fitLabel(m_info);
    ui::setBackground(m_info, 0xFFC0FF);
    auto *avsluta =
        ui::fixedsysButton(this, "avsluta", QStringLiteral("bye"), {5640, 4440, 855, 375}, 0x0000FF);

    // The two sides' buttons share captions; their names say which list they act on. The lists
    // take their headings' words as names (Qt ties no label to a list).
    ui::nameControls(this, {
                               {"lstbygg", "Skola"},
                               {"cmddel", "delete, Skola"},
                               {"cmdadd", "add, Skola"},
                               {"cmdmove", "flytta till Annat"},
                               {"txtsak", "ny sak i Skola"},
                               {"lstbygg2", "Annat"},
                               {"cmdmove2", "flytta till Skola"},
                               {"cmddel2", "delete, Annat"},
                               {"cmdadd2", "add, Annat"},
                               {"txtsak2", "ny sak i Annat"},
                           });
    ui::chooseWithArrows(lstbygg);
    ui::chooseWithArrows(lstbygg2);

    // The order must match controls(), which looks up Skola at 0 and Annat at 1. It is filled
    // before showLists() runs below, since until then the pointers are null.
    m_controls = {Controls{lstbygg, txtsak}, Controls{lstbygg2, txtsak2}};
    // Tab goes from the left list through both boxes and their add buttons to the right list, and
    // ends at the two move buttons, which is not the order in which the controls are made.
    ui::setTabOrder(
        {lstbygg, cmddel, txtsak, cmdadd, txtsak2, cmdadd2, avsluta, cmddel2, lstbygg2, cmdmove2, cmdmove});

    connect(cmdadd, &QPushButton::clicked, this, [this] { add(Side::Skola); });
    connect(txtsak, &QLineEdit::returnPressed, this, [this] { add(Side::Skola); });
    connect(cmdadd2, &QPushButton::clicked, this, [this] { add(Side::Annat); });
    connect(txtsak2, &QLineEdit::returnPressed, this, [this] { add(Side::Annat); });
    connect(cmddel, &QPushButton::clicked, this, [this] { remove(Side::Skola); });
    connect(cmddel2, &QPushButton::clicked, this, [this] { remove(Side::Annat); });
    connect(cmdmove, &QPushButton::clicked, this, [this] { move(Side::Skola); });
    connect(cmdmove2, &QPushButton::clicked, this, [this] { move(Side::Annat); });
    connect(avsluta, &QPushButton::clicked, this, &QWidget::close);

    // Load
    if (auto message = m_organiser.load())
        ui::showMessage(m_info, *message);
    // Runs whether or not load() gave a message, so the boxes show what the organiser holds even
    // after a file could not be read completely.
    showLists();
}

// Having no selection is a valid answer and not an error: the organiser takes nullopt as the empty
// entries when removing, and as one empty entry to append when moving.
std::optional<int> ByggareWindow::selectedRow(Side side) const
{
    const QList<QListWidgetItem *> selected = controls(side).list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return controls(side).list->row(selected.first());
}

void ByggareWindow::showLists()
{
    for (Side side : {Side::Skola, Side::Annat}) {
        QListWidget *list = controls(side).list;
        // Clearing also drops the selection, so after a refill the next delete or move has no row
        // until one is chosen again.
        list->clear();
        list->addItems(m_organiser.list(side).rows());
    }
}

void ByggareWindow::apply(const Outcome &outcome)
{
    // Every message here answers what the user just did, "… togs bort" too.
    if (outcome.message)
        ui::showMessage(m_info, *outcome.message, ui::Spoken::Always);
    // Both boxes are refilled even when one side was acted on, because a re-read covers both lists
    // and a move changes both.
    if (outcome.reloaded)
        showLists();
}

// A successful add appends one row instead of refilling, which keeps the selection in both boxes.
// When nothing was added the typed text stays in the box, so the user can correct it and try
// again.
void ByggareWindow::add(Side side)
{
    const Controls &c = controls(side);
    const Outcome outcome = m_organiser.add(side, c.box->text());
    apply(outcome);
    if (outcome.added) {
        // The organiser appends, so the new entry is its last row. The text is taken from there
        // and not from the box, so the row reads the same as it will after a refill.
        c.list->addItem(m_organiser.list(side).rows().constLast());
        c.box->clear();
        ui::focusControl(c.box);
    }
}

// More than one row can go at once: with "bok" at rows 0 and 2, deleting either removes both. The
// refill therefore comes from the organiser, not from taking the selected row out of the box.
void ByggareWindow::remove(Side side)
{
    apply(m_organiser.remove(side, selectedRow(side)));
}

void ByggareWindow::move(Side from)
{
    apply(m_organiser.move(from, selectedRow(from)));
}

} // namespace lists

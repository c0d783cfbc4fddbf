/*
 * Runs the list builder in two stages over one VocabularyBuilder: choosing or naming a list, then
 * editing its pairs. The two word lists mirror the builder's pairs, row i in both being pair i, so
 * each add, replacement or removal goes to the builder first and to the rows after it. Choosing a
 * row in one list chooses its partner in the other and copies the pair to the boxes, and
 * m_chosenPair then decides whether "bygg" replaces or adds. Starting a list, going back, testing
 * an open list and closing must get past mayGoOn, which may save through saveList.
 */
#include "glosbygg_window.h"

#include "glostest_window.h"
#include "vocab_files.h"

#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>

namespace vocab {

QPixmap bookPicture()
{
    // Painted back to front on a transparent ground. The pages fill columns 4 to 14 and rows 2 to
    // 15, but the cover's outline reaches column 13 and row 13, so only column 14 and rows 14 and
    // 15 of them stay in sight.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor cover(0x9c, 0x1c, 0x1c);
    const QColor spine(0x5e, 0x0e, 0x0e);
    const QColor pages(0xf4, 0xf0, 0xe0);
    const QColor edge(0x40, 0x08, 0x08);
    // Page block showing at the right and bottom, behind the cover.
    p.fillRect(QRect(4, 2, 11, 14), pages);
    p.setPen(QColor(0xb0, 0xa8, 0x90));
    // Rows 4, 6, 8, 10 and 12 get one dot each in the visible page column, which reads as separate
    // sheets.
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(14, y, 14, y);
    p.drawLine(5, 15, 14, 15);
    // Cover with a darker spine and a light title plate.
    p.fillRect(QRect(2, 1, 11, 12), cover);
    p.fillRect(QRect(2, 1, 3, 12), spine);
    p.setPen(edge);
    p.drawRect(QRect(1, 0, 12, 13));
    p.fillRect(QRect(7, 4, 4, 3), pages);
    // Ended by hand, as the painter would otherwise still be active on the pixmap when it is
    // returned.
    p.end();
    return picture;
}

GlosbyggWindow::GlosbyggWindow(const ui::AppContext &context, std::unique_ptr<BuilderQuestions> questions) :
    m_context(context), m_questions(std::move(questions)), m_builder(context.data), m_picture(bookPicture())
{
    // The two empty values leave the place to the desktop and set no background colour; border and
    // taskbar keep the defaults of WindowSpec.
    ui::setupWindow(this,
                    {"glosbygg", QStringLiteral("bygg glosor"), 4680, 6015, std::nullopt, std::nullopt});

    m_listfiler = ui::listBox(this, "listfiler", {360, 1080, 1215, 3375});
    m_txtnamn = ui::lineEdit(this, "txtnamn", QStringLiteral("Text1"), {360, 4440, 1215, 285});
    m_ny = ui::button(this, "ny", QStringLiteral("ny"), {1560, 4440, 1215, 255});
    m_oppna = ui::button(this, "Command2", QStringLiteral("öppna"), {1680, 1080, 1215, 255});
    m_taBort = ui::button(this, "Command1", QStringLiteral("ta bort"), {1680, 1440, 1215, 255});
    m_txtglosa = ui::lineEdit(this, "txtglosa", QStringLiteral("Text1"), {120, 480, 1695, 285});
    m_txtsvar = ui::lineEdit(this, "txtsvar", QStringLiteral("Text2"), {1800, 480, 1695, 285});
    m_add = ui::button(this, "add", QStringLiteral("bygg"), {3480, 480, 615, 255});
    m_spara = ui::button(this, "spara", QStringLiteral("spara"), {3480, 720, 615, 255});
    // The word typed on the left lands in the right list and the answer in the left one.
    m_listglosa = ui::listBox(this, "listglosa", {1800, 720, 1695, 4155});
    m_listsvar = ui::listBox(this, "listsvar", {120, 720, 1695, 4155});
    m_testaglosa = ui::button(this, "testaglosa", QStringLiteral("testa glosa"), {480, 5280, 1215, 375});
    m_avsluta = ui::button(this, "avsluta", QString(), {3000, 5400, 735, 255}, 0x0000FF);
    m_tillbaka = ui::button(this, "tillbaka", QString(), {3720, 5400, 735, 255}, 0x000080);
    auto *rubrik = ui::label(this, "rubrik", QStringLiteral("Label1"), {120, 0, 3975, 375});
    // The label starts inside the book picture; its text begins after it.
    rubrik->setContentsMargins(m_picture.width() - rubrik->x() + 2, 0, 0, 0);
    m_info = ui::label(this, "info", QStringLiteral("Label1"), {3600, 1080, 975, 735});
    ui::fitLabel(m_info);

    // The word lists cover the name entry once shown; keep the boxes and buttons on top so
    // a second list can still be begun and nothing typed is hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{m_txtglosa, m_txtsvar, m_add, m_spara, m_txtnamn, m_ny})
        w->raise();

    // The first string of each pair repeats the name the control was created with above, so the
    // two must be changed together. "avsluta" and "tillbaka" have no caption, which leaves this as
    // their only text.
    ui::nameControls(this, {
                               {"listfiler", "sparade listor"},
                               {"txtnamn", "namn på ny lista"},
                               {"txtglosa", "ny glosa"},
                               {"txtsvar", "nytt svar"},
                               {"listglosa", "glosor i listan"},
                               {"listsvar", "svar i listan"},
                               {"avsluta", "stäng"},
                               {"tillbaka", "tillbaka"},
                           });
    for (QListWidget *list : {m_listfiler, m_listglosa, m_listsvar})
        ui::chooseWithArrows(list);
    // Key presses reach the list itself but mouse presses reach its viewport, so eventFilter has
    // to be installed on both.
    for (QListWidget *list : {m_listglosa, m_listsvar}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { choosePair(list); });
    }

    // One order serves both stages, because Tab skips hidden controls: in the name stage the first
    // seven are hidden and the order in effect begins at listfiler.
    ui::setTabOrder({m_txtglosa, m_txtsvar, m_add, m_spara, m_listglosa, m_listsvar, m_tillbaka, m_listfiler,
                     m_txtnamn, m_ny, m_taBort, m_oppna, m_testaglosa, m_avsluta});

    connect(m_ny, &QPushButton::clicked, this, &GlosbyggWindow::startNewList);
    connect(m_oppna, &QPushButton::clicked, this, &GlosbyggWindow::openList);
    connect(m_taBort, &QPushButton::clicked, this, &GlosbyggWindow::removeList);
    connect(m_add, &QPushButton::clicked, this, &GlosbyggWindow::addWord);
    connect(m_spara, &QPushButton::clicked, this, &GlosbyggWindow::saveList);
    connect(m_tillbaka, &QPushButton::clicked, this, &GlosbyggWindow::goBack);
    connect(m_testaglosa, &QPushButton::clicked, this, &GlosbyggWindow::testList);
    connect(m_avsluta, &QPushButton::clicked, this, &QWidget::close);
    // Enter goes from the word to its answer, then adds the pair; in the name box it begins the list.
    connect(m_txtglosa, &QLineEdit::returnPressed, this, [this] { ui::focusControl(m_txtsvar); });
    ui::pressOnEnterIn(m_txtsvar, m_add);
    ui::pressOnEnterIn(m_txtnamn, m_ny);

    // Comes last, since it hides controls and may write to m_info, all of which must exist by
    // then.
    load();
}

void GlosbyggWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

// Reached from the "avsluta" button as well as the title bar's close box. An ignored event keeps
// the window open, both after "Avbryt" and after a save that failed.
void GlosbyggWindow::closeEvent(QCloseEvent *event)
{
    if (!mayGoOn(focusWidget())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool GlosbyggWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete &&
        (watched == m_listglosa || watched == m_listsvar)) {
        // The key is used up even when no pair is chosen; removePair then does nothing.
        removePair();
        return true;
    }
    // A click below the rows ends the choice; the list itself would keep it.
    if (event->type() == QEvent::MouseButtonPress) {
        // The event is only looked at here and still goes on to the list, so a click on a row
        // chooses it as usual. The cast is reached only for mouse presses on a viewport.
        for (QListWidget *list : {m_listglosa, m_listsvar}) {
            if (watched == list->viewport() &&
                !list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid())
                clearPairChoice();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GlosbyggWindow::showMessage(Outcome outcome)
{
    ui::showMessage(m_info, messageFor(outcome));
}

void GlosbyggWindow::load()
{
    const Outcome read = m_builder.load();
    showNames();
    for (QWidget *w : std::initializer_list<QWidget *>{m_listglosa, m_listsvar, m_txtglosa, m_spara,
                                                       m_txtsvar, m_add, m_tillbaka})
        w->hide();
    if (read != Outcome::Done)
        showMessage(read);
}

// When the catalogue could not be read the list is left empty, so no names from an earlier reading
// remain to be chosen.
void GlosbyggWindow::showNames()
{
    m_listfiler->clear();
    if (m_builder.catalogueRead())
        m_listfiler->addItems(m_builder.catalogue().names());
}

std::optional<GlosbyggWindow::ChosenList> GlosbyggWindow::chosenList() const
{
    // Goes by the selection and not by the current row, because a list can have a current row with
    // nothing selected.
    const auto selected = m_listfiler->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return ChosenList{m_listfiler->row(selected.first()), selected.first()->text()};
}

void GlosbyggWindow::clearListChoice()
{
    // Clears the current row along with the selection; clearSelection would keep the current row.
    m_listfiler->selectionModel()->clear();
}

void GlosbyggWindow::showEditingStage()
{
    // The word lists cover these; hidden, neither Tab nor a screen reader finds them under.
    for (QWidget *w : std::initializer_list<QWidget *>{m_listfiler, m_oppna, m_taBort})
        w->hide();
    // The name box, "ny", "testa glosa" and the close button are in neither group, so they stay in
    // view in both stages.
    for (QWidget *w : std::initializer_list<QWidget *>{m_listglosa, m_listsvar, m_txtglosa, m_spara,
                                                       m_txtsvar, m_add, m_tillbaka})
        w->show();
}

void GlosbyggWindow::showNameStage()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_listglosa, m_listsvar, m_txtglosa, m_spara,
                                                       m_txtsvar, m_add, m_tillbaka})
        w->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{m_listfiler, m_oppna, m_taBort})
        w->show();
}

bool GlosbyggWindow::mayGoOn(QWidget *pressed)
{
    // With no list open, or nothing unsaved, there is nothing to lose and no question is asked.
    if (!m_builder.hasList() || !m_builder.isUnsaved())
        return true;
    switch (m_questions->askToSave(this, saveQuestionText(m_builder.listName()))) {
    case BuilderQuestions::Unsaved::Save:
        // A failed save returns false, so the caller stops as it does after "Avbryt". saveList has
        // then shown the reason, and the pairs stay in the window.
        return saveList();
    case BuilderQuestions::Unsaved::Discard:
        return true;
    case BuilderQuestions::Unsaved::Cancel:
        break;
    }
    // Null when the window is closed while none of its controls has the focus.
    if (pressed)
        ui::focusControl(pressed);
    return false;
}

void GlosbyggWindow::startNewList()
{
    const bool hadCatalogue = m_builder.catalogueRead();
    // The name is judged before the question, so a refused name costs no answer.
    const Outcome checked = m_builder.checkNewName(m_txtnamn->text());
    // A catalogue that could not be read at load may have been read now.
    if (!hadCatalogue && m_builder.catalogueRead())
        showNames();
    if (checked != Outcome::Done)
        return showMessage(checked);
    if (!mayGoOn(m_ny))
        return;
    // A save just made by the question may have filled the catalogue.
    const Outcome outcome = m_builder.startNewList(m_txtnamn->text());
    if (outcome != Outcome::Done)
        return showMessage(outcome);
    // The builder now holds the new list, so the old rows must go. The choice is reset with them:
    // a leftover m_chosenPair of 3 would make the next "bygg" try to replace pair 3 of an empty
    // list.
    clearPairChoice();
    m_listglosa->clear();
    m_listsvar->clear();
    showEditingStage();
    m_info->clear();
}

void GlosbyggWindow::openList()
{
    // With a list already open nothing happens, so its unsaved pairs cannot be replaced without
    // the save question.
    if (m_builder.hasList())
        return;
    const auto chosen = chosenList();
    if (!chosen)
        return showMessage(Outcome::Failed);
    const QString name = chosen->name;
    const Outcome outcome = m_builder.openList(name);
    if (outcome != Outcome::Done) {
        showMessage(outcome);
        ui::focusControl(m_oppna);
        return;
    }
    clearPairChoice();
    m_listglosa->clear();
    m_listsvar->clear();
    const WordList &list = m_builder.list();
    // Words and answers are added in step, which makes the row number usable as the pair's index
    // in the builder.
    for (int i = 0; i < list.count(); ++i) {
        m_listglosa->addItem(list.word(i).toText());
        m_listsvar->addItem(list.answer(i).toText());
    }
    showEditingStage();
    // Shown once something changes.
    m_spara->hide();
    // Spoken, as the focus has left the list and the button that did it.
    ui::showMessage(m_info, QStringLiteral("öppnade: ") + name, ui::Spoken::Always);
    ui::focusControl(m_txtglosa);
}

void GlosbyggWindow::removeList()
{
    if (m_builder.hasList())
        return;
    const auto chosen = chosenList();
    if (!chosen)
        return showMessage(Outcome::Failed);
    const QString name = chosen->name;
    // The words are counted from the saved files before asking; a list whose files cannot be read
    // can still be removed, with a text that says so.
    if (!m_questions->askToRemove(this, removeQuestionText(name, savedWordCount(m_context.data, name)))) {
        ui::focusControl(m_taBort);
        return;
    }
    // listfiler is filled from the catalogue in its order, so the row is also the name's place in
    // the catalogue.
    const Outcome outcome = m_builder.removeList(chosen->row, name);
    // Refreshed before the outcome is looked at, so the names shown follow the builder's catalogue
    // after a failed removal too.
    showNames();
    clearListChoice();
    if (outcome != Outcome::Done) {
        showMessage(outcome);
        ui::focusControl(m_taBort);
        return;
    }
    ui::focusControl(m_listfiler);
    ui::showMessage(m_info, QStringLiteral("\"%1\" togs bort").arg(name), ui::Spoken::Always);
}

void GlosbyggWindow::goBack()
{
    if (!mayGoOn(m_tillbaka))
        return;
    clearPairChoice();
    // Closed only after mayGoOn has agreed, as the unsaved pairs are given up here. openList and
    // removeList do nothing while the builder has a list, so the name stage depends on this call.
    m_builder.closeList();
    m_listglosa->clear();
    m_listsvar->clear();
    // Read again so that a list registered during the editing appears among the names.
    const Outcome read = m_builder.load();
    showNames();
    clearListChoice();
    showNameStage();
    // Follows showNameStage, because listfiler is hidden until then.
    ui::focusControl(m_listfiler);
    if (read != Outcome::Done)
        showMessage(read);
    else
        m_info->clear();
}

void GlosbyggWindow::testList()
{
    QString name;
    if (m_builder.hasList()) {
        // "Nej" tests the list as last saved and keeps the pairs here.
        if (!mayGoOn(m_testaglosa))
            return;
        // A new list that was never saved has no stored pairs to test, so answering "Nej" for such
        // a list ends here.
        if (!m_builder.isRegistered())
            return showMessage(Outcome::Failed);
        name = m_builder.listName();
    } else {
        const auto chosen = chosenList();
        if (!chosen)
            return showMessage(Outcome::Failed);
        name = chosen->name;
    }
    // Read from the files and not taken from the builder, since the test window loads the list
    // from there too. The name must match exactly: "Djur" does not find "djur".
    const auto catalogue = readCatalogue(m_context.data);
    if (!catalogue)
        return showMessage(Outcome::FileDamaged);
    if (!catalogue->contains(name))
        return showMessage(Outcome::Failed);
    // show creates the test window or raises the open one. The cast gives null if no window came
    // back or it is of another type, and then no test starts.
    if (auto *test = qobject_cast<GlostestWindow *>(m_context.windows.show(QStringLiteral("glostest"))))
        test->testList(name);
}

void GlosbyggWindow::choosePair(QListWidget *from)
{
    // Selecting the partner row below makes the other list send the same signal; without this
    // guard the two lists would call each other back.
    if (m_choosing)
        return;
    const QScopedValueRollback choosing(m_choosing, true);
    const auto selected = from->selectedItems();
    QListWidget *other = from == m_listglosa ? m_listsvar : m_listglosa;
    if (selected.isEmpty()) {
        m_chosenPair = -1;
        other->clearSelection();
        return;
    }
    const int row = from->row(selected.first());
    // A row with no partner is passed over, as item(row) in the other list would be null further
    // down.
    if (row >= other->count())
        return;
    // Choosing row 2 in either list sets this to 2, selects row 2 in the other list and fills both
    // boxes, after which "bygg" changes that pair.
    m_chosenPair = row;
    other->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    for (QListWidget *list : {m_listglosa, m_listsvar})
        list->scrollToItem(list->item(row));
    m_txtglosa->setText(m_listglosa->item(row)->text());
    m_txtsvar->setText(m_listsvar->item(row)->text());
}

void GlosbyggWindow::clearPairChoice()
{
    // The guard keeps choosePair from running for each list as it is cleared. The text in the two
    // boxes is left alone.
    const QScopedValueRollback choosing(m_choosing, true);
    m_chosenPair = -1;
    for (QListWidget *list : {m_listglosa, m_listsvar})
        list->clearSelection();
}

void GlosbyggWindow::addWord()
{
    const bool replacing = m_chosenPair >= 0;
    const Outcome outcome = replacing ? m_builder.replaceWord(m_chosenPair, m_txtglosa->text(), m_txtsvar->text())
                                      : m_builder.addWord(m_txtglosa->text(), m_txtsvar->text());
    // On a refusal the boxes, the rows and the choice are left as they are, so the text can be
    // corrected and tried again.
    if (outcome != Outcome::Done)
        return showMessage(outcome);
    if (replacing) {
        // The rows must be changed before clearPairChoice, which sets m_chosenPair to -1.
        m_listglosa->item(m_chosenPair)->setText(m_txtglosa->text());
        m_listsvar->item(m_chosenPair)->setText(m_txtsvar->text());
        clearPairChoice();
    } else {
        m_listglosa->addItem(m_txtglosa->text());
        m_listsvar->addItem(m_txtsvar->text());
    }
    m_txtglosa->clear();
    m_txtsvar->clear();
    ui::focusControl(m_txtglosa);
    m_spara->show();
    // A refusal of an earlier add no longer applies.
    const QString shown = m_info->text();
    // Only these two messages are taken away; another text, such as the name of the list just
    // opened, stays.
    if (shown == messageFor(Outcome::NotStorable) || shown == messageFor(Outcome::Full))
        m_info->clear();
}

void GlosbyggWindow::removePair()
{
    const int row = m_chosenPair;
    if (row < 0)
        return;
    m_builder.removeWord(row);
    {
        // Taking out a selected row can move the selection while one list is still a row longer
        // than the other, so choosePair is held off until both are done. takeItem gives up
        // ownership, hence the delete.
        const QScopedValueRollback choosing(m_choosing, true);
        delete m_listglosa->takeItem(row);
        delete m_listsvar->takeItem(row);
    }
    clearPairChoice();
    m_spara->show();
}

bool GlosbyggWindow::saveList()
{
    const Outcome outcome = m_builder.save();
    // Nothing has changed in the window at this point, so "spara" stays in view for another try.
    if (outcome != Outcome::Done) {
        showMessage(outcome);
        return false;
    }
    clearPairChoice();
    // The focus moves before "spara" is hidden; hiding a focused button would make Qt pass the
    // focus to the next control by itself.
    ui::focusControl(m_txtglosa);
    m_spara->hide();
    ui::showMessage(m_info, QStringLiteral("sparade: ") + m_builder.listName());
    return true;
}

} // namespace vocab

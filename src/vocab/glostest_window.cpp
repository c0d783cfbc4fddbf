/*
 * Tests the user on a saved list in two stages: a list is chosen, then its words are asked one at
 * a time. openList loads the chosen list, swaps the controls and starts m_quiz; checkAnswer then
 * judges each answer and showWordOrEnd puts up the next word or the closing message. The quiz
 * keeps the position and the counts, and the labels only display them. The info label serves both
 * stages, so showChoiceMessage saves its look and openList puts it back. Another window can start
 * a test directly through testList.
 */
#include "glostest_window.h"

#include "core/messages.h"
#include "vocab_files.h"

#include "core/number_text.h"
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vocab {
namespace {

constexpr ui::Rect kInfoPlace{480, 1080, 1695, 735};
// In the choice stage the message stands beside the list instead of over it.
constexpr ui::Rect kChoiceInfoPlace{2160, 840, 1695, 735};
} // namespace

GlostestWindow::GlostestWindow(const ui::AppContext &context) : m_context(context), m_quiz(context.random)
{
    ui::setupWindow(this, {"glostest", QStringLiteral("glostest"), 5040, 3975, std::nullopt, 0x000000});

    m_listfiler = ui::listBox(this, "listfiler", {600, 840, 1335, 1815});
    m_oppna = ui::fixedsysButton(this, "oppna", QStringLiteral("ok"), {2160, 2040, 375, 375}, 0x00FFFF);
    auto *avsluta = ui::fixedsysButton(this, "avsluta", QStringLiteral("Bye"), {0, 3600, 495, 375}, 0x0000FF);
    auto *avbryt = ui::fixedsysButton(this, "avbryt", QStringLiteral("Byt"), {480, 3600, 495, 375}, 0xC0FFC0);
    m_labglosa = ui::whiteOnBlackLabel(this, "labglosa", QStringLiteral("Label1"), {480, 360, 2775, 255});
    m_txtsvar = ui::lineEdit(this, "txtsvar", QStringLiteral("Text1"), {480, 720, 2055, 285});
    ui::setFont(m_txtsvar, u"Times New Roman", 9);
    m_ratta = ui::fixedsysButton(this, "ratta", QStringLiteral("ok"), {2520, 720, 375, 255}, 0x00FFFF);
    m_info = ui::whiteOnBlackLabel(this, "info", QStringLiteral("Label1"), kInfoPlace);
    m_label3 = ui::whiteOnBlackLabel(this, "Label3", QStringLiteral("föregående"), {1680, 1080, 1215, 255});
    m_forrasvar = ui::whiteOnBlackLabel(this, "forrasvar", QString(), {3720, 1200, 2535, 255});
    auto *label1 =
        ui::whiteOnBlackLabel(this, "Label1", QStringLiteral("antal rätt:"), {600, 2040, 1695, 255});
    m_labraknare = ui::whiteOnBlackLabel(this, "labraknare", QStringLiteral("10"), {2040, 2040, 375, 255});
    m_labantalglosor =
        ui::whiteOnBlackLabel(this, "labantalglosor", QStringLiteral("/ 99"), {2520, 2040, 1695, 255});
    auto *label2 =
        ui::whiteOnBlackLabel(this, "Label2", QStringLiteral("antal fel:"), {600, 2280, 1695, 255});
    m_labfel = ui::whiteOnBlackLabel(this, "labfel", QStringLiteral("10"), {2040, 2280, 495, 255});
    ui::fitLabel(m_info);

    // The two groups are the stages: openList shows the first and hides the second, showListChoice
    // does the reverse. The "Bye" button is in neither, so it can be used in both.
    m_testControls = {m_txtsvar, m_ratta,          m_labraknare, m_labglosa, label1,      label2,
                      m_label3,  m_labantalglosor, m_info,       m_labfel,   m_forrasvar, avbryt};
    m_choiceControls = {m_listfiler, m_oppna};
    for (QWidget *w : m_testControls) {
        if (w != m_forrasvar)
            w->hide();
    }

    ui::nameControls(this, {
                               {"listfiler", "listor att testa"},
                               {"oppna", "ok, testa listan"},
                               {"txtsvar", "svar"},
                               {"ratta", "ok, rätta svaret"},
                           });
    // The word being asked labels the answer box, so a screen reader entering the box reads it.
    m_labglosa->setBuddy(m_txtsvar);
    ui::chooseWithArrows(m_listfiler);

    ui::setTabOrder({m_listfiler, m_oppna, m_txtsvar, m_ratta, avbryt, avsluta});

    connect(m_oppna, &QPushButton::clicked, this, &GlostestWindow::openList);
    connect(m_ratta, &QPushButton::clicked, this, &GlostestWindow::checkAnswer);
    connect(m_txtsvar, &QLineEdit::returnPressed, this, [this] {
        if (!m_quiz.isOver())
            checkAnswer();
    });
    connect(avbryt, &QPushButton::clicked, this, &GlostestWindow::showListChoice);
    connect(avsluta, &QPushButton::clicked, this, &QWidget::close);

    load();
}

void GlostestWindow::load()
{
    m_info->setText(QStringLiteral("Glosor"));
    readNames();
}

bool GlostestWindow::readNames()
{
    // Emptied before reading, so a catalogue that cannot be read leaves no old names to choose
    // from.
    m_listfiler->clear();
    m_names.clear();
    const auto catalogue = readCatalogue(m_context.data);
    if (!catalogue) {
        showChoiceMessage(Outcome::FileDamaged);
        return false;
    }
    m_names = catalogue->names();
    m_listfiler->addItems(m_names);
    return true;
}

void GlostestWindow::testList(const QString &name)
{
    // Returns to the choice stage first, even in the middle of a test, so that a message from the
    // steps below appears beside the visible list. The names are read again because the window may
    // have been open since before this list was saved.
    showListChoice();
    if (!readNames())
        return;
    const auto found = m_listfiler->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return showChoiceMessage(Outcome::Failed);
    m_listfiler->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
    openList();
}

void GlostestWindow::showChoiceMessage(Outcome outcome)
{
    // Only the first message saves the label's state. If two messages follow each other in a new
    // window, the second finds "Glosor" already kept and does not replace it with the first
    // message's text.
    if (!m_infoBeforeMessage)
        m_infoBeforeMessage = InfoState{m_info->text(), m_info->palette()};
    ui::place(m_info, kChoiceInfoPlace);
    ui::setTextColour(m_info, 0xFFFFFF);
    ui::showMessage(m_info, messageFor(outcome));
    m_info->raise();
    // The label belongs to the test controls and so may be hidden in this stage.
    m_info->show();
}

void GlostestWindow::openList()
{
    const auto selected = m_listfiler->selectedItems();
    QString name;
    // With nothing selected the name stays empty, which is accepted only if the catalogue holds an
    // empty name.
    if (!selected.isEmpty())
        name = selected.first()->text();
    else if (!m_names.contains(QString()))
        return showChoiceMessage(Outcome::Failed);
    // Loaded before any control is changed, so files that cannot be read leave the choice stage in
    // place with only a message added.
    auto list = loadWordList(m_context.data, name);
    if (!list)
        return showChoiceMessage(Outcome::FileDamaged);

    if (m_infoBeforeMessage) {
        m_info->setText(m_infoBeforeMessage->caption);
        m_info->setPalette(m_infoBeforeMessage->palette);
        m_infoBeforeMessage.reset();
    }
    ui::place(m_info, kInfoPlace);
    // Back under the labels that followed it, so "föregående" shows whole again.
    m_info->stackUnder(m_label3);

    // The focus goes to the answer box before "ok" is hidden, so it does not pass through the
    // control after "ok" on its way.
    for (QWidget *w : m_testControls)
        w->show();
    ui::focusControl(m_txtsvar);
    for (QWidget *w : m_choiceControls)
        w->hide();
    m_labfel->setText(QStringLiteral("0"));
    m_labraknare->setText(QStringLiteral("0"));
    m_labantalglosor->setText(QStringLiteral("/ ") + core::numberToSignedText(list->count()));
    // Moves the words out of list, so the count for the label has to be taken before this.
    m_quiz.start(std::move(*list));
    showWordOrEnd();
}

void GlostestWindow::showWordOrEnd()
{
    if (m_quiz.isOver()) {
        ui::showMessage(m_info, QStringLiteral("Alla glosor klara"), ui::Spoken::Always);
        // The answer box stays in view after the last word, which is why checkAnswer and the Enter
        // handler both test isOver.
        m_ratta->hide();
        return;
    }
    m_labglosa->setText(m_quiz.currentWord().toText());
}

void GlostestWindow::checkAnswer()
{
    if (m_quiz.isOver())
        return;
    // Judges the answer and also moves the quiz on, as no other call here does. The typed text
    // must therefore be read before the box is cleared, and the counts, the previous answer and
    // the next word after this call.
    if (m_quiz.answer(m_txtsvar->text())) {
        ui::setTextColour(m_info, 0x004000);
        // Spoken as the verdict it is, like "fel".
        ui::showMessage(m_info, QStringLiteral("rätt"), ui::Spoken::Always);
        m_labraknare->setText(core::integerToText(int16_t(m_quiz.rightCount())));
    } else {
        ui::setTextColour(m_info, 0x000080);
        ui::showMessage(m_info, core::messages::failed);
        m_labfel->setText(core::numberToText(m_quiz.wrongCount()));
    }
    m_txtsvar->clear();
    ui::focusControl(m_txtsvar);
    // Shows the correct answer to the word just judged, whether the reply was right or wrong.
    m_forrasvar->setText(m_quiz.previousAnswer().toText());
    showWordOrEnd();
}

void GlostestWindow::showListChoice()
{
    for (QWidget *w : m_choiceControls)
        w->show();
    // The list gets the focus while the answer box is still visible, so hiding the test controls
    // does not send it elsewhere. The quiz is left as it is; the next openList starts it afresh.
    ui::focusControl(m_listfiler);
    for (QWidget *w : m_testControls)
        w->hide();
}

} // namespace vocab

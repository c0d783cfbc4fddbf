#pragma once

#include "builder_questions.h"
#include "vocabulary_builder.h"

#include "ui/app_context.h"

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vocab {

// The 16 x 16 book drawn in the builder's top-left corner.
QPixmap bookPicture();

// The list builder. In the name stage: a saved list is chosen in listfiler to open ("öppna"),
// remove ("ta bort") or test ("testa glosa"), or a name typed for a new one ("ny"). In the
// editing stage: word and answer pairs are added, changed (a row chosen, then "bygg") and
// removed (Delete), then saved; "tillbaka" goes back. Unsaved pairs are let go only after the
// save question.
class GlosbyggWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GlosbyggWindow(const ui::AppContext &context,
                            std::unique_ptr<BuilderQuestions> questions = std::make_unique<MessageBoxBuilderQuestions>());

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void showNames();
    struct ChosenList
    {
        int row;
        QString name;
    };
    // The list chosen in listfiler, or nullopt.
    std::optional<ChosenList> chosenList() const;
    void clearListChoice();
    void showEditingStage();
    void showNameStage();

    void startNewList();
    void openList();
    void removeList();
    void goBack();
    void testList();

    void choosePair(QListWidget *from);
    void clearPairChoice();
    void addWord();
    void removePair();
    bool saveList();
    // Asks the save question when the list holds unsaved pairs. True: go on (saved, or the
    // pairs left unsaved by choice). False: stay; "Avbryt" gives the focus back to `pressed`.
    bool mayGoOn(QWidget *pressed);
    void showMessage(Outcome outcome);

    ui::AppContext m_context;
    std::unique_ptr<BuilderQuestions> m_questions;
    VocabularyBuilder m_builder;
    QPixmap m_picture;
    QListWidget *m_listfiler;
    QLineEdit *m_txtnamn;
    QPushButton *m_ny;
    QPushButton *m_oppna;
    QPushButton *m_taBort;
    QLineEdit *m_txtglosa;
    QLineEdit *m_txtsvar;
    QPushButton *m_add;
    QPushButton *m_spara;
    QListWidget *m_listglosa;
    QListWidget *m_listsvar;
    QPushButton *m_testaglosa;
    QPushButton *m_avsluta;
    QPushButton *m_tillbaka;
    QLabel *m_info;
    // The pair chosen in the two word lists (0-based), or -1.
    int m_chosenPair = -1;
    // Set while the window itself changes the lists' choice.
    bool m_choosing = false;
};

} // namespace vocab

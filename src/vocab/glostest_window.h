#pragma once

#include "catalogue.h"
#include "outcome.h"
#include "quiz.h"

#include "ui/app_context.h"

#include <QList>
#include <QPalette>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vocab {

// The test: pick a list, then answer its words until each has been answered right once.
class GlostestWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GlostestWindow(const ui::AppContext &context);

    // The builder's "testa glosa": reads the catalogue's names again, chooses that name and
    // runs "ok", ending a test that runs.
    void testList(const QString &name);

private:
    void load();
    // Lists the catalogue's names; false (with the message shown) when it cannot be read.
    bool readNames();
    void openList();
    void checkAnswer();
    void showWordOrEnd();
    void showListChoice();
    // A message in the choice stage, where info is otherwise hidden.
    void showChoiceMessage(Outcome outcome);

    ui::AppContext m_context;
    Quiz m_quiz;
    QStringList m_names;
    QListWidget *m_listfiler;
    QPushButton *m_oppna;
    QLabel *m_labglosa;
    QLineEdit *m_txtsvar;
    QPushButton *m_ratta;
    QLabel *m_info;
    QLabel *m_label3;
    QLabel *m_forrasvar;
    QLabel *m_labraknare;
    QLabel *m_labantalglosor;
    QLabel *m_labfel;
    QList<QWidget *> m_testControls;
    QList<QWidget *> m_choiceControls;
    // What info showed before a choice-stage message covered it.
    struct InfoState
    {
        QString caption;
        QPalette palette;
    };
    std::optional<InfoState> m_infoBeforeMessage;
};

} // namespace vocab

#pragma once

#include "vocabulary_builder.h"

#include "ui/app_context.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vocab {

// The 16 x 16 book drawn in the builder's top-left corner.
QPixmap bookPicture();

// The list builder: a name, then word and answer pairs, then "spara". It only creates lists.
class GlosbyggWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GlosbyggWindow(const ui::AppContext &context);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void startNewList();
    void addWord();
    void saveList();
    void showMessage(Outcome outcome);

    VocabularyBuilder m_builder;
    QPixmap m_picture;
    QListWidget *m_listfiler;
    QLineEdit *m_txtnamn;
    QLineEdit *m_txtglosa;
    QLineEdit *m_txtsvar;
    QPushButton *m_add;
    QPushButton *m_spara;
    QListWidget *m_listglosa;
    QListWidget *m_listsvar;
    QPushButton *m_tillbaka;
    QLabel *m_info;
};

} // namespace vocab

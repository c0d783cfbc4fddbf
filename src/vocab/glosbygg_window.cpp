#include "glosbygg_window.h"

#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/text_fit.h"
#include "ui/window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace vocab {

QPixmap bookPicture()
{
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
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(14, y, 14, y);
    p.drawLine(5, 15, 14, 15);
    // Cover with a darker spine and a light title plate.
    p.fillRect(QRect(2, 1, 11, 12), cover);
    p.fillRect(QRect(2, 1, 3, 12), spine);
    p.setPen(edge);
    p.drawRect(QRect(1, 0, 12, 13));
    p.fillRect(QRect(7, 4, 4, 3), pages);
    p.end();
    return picture;
}

GlosbyggWindow::GlosbyggWindow(const ui::AppContext &context) :
    m_builder(context.data), m_picture(bookPicture())
{
    ui::setupWindow(this,
                    {"glosbygg", QStringLiteral("bygg glosor"), 4680, 6015, std::nullopt, std::nullopt});

    m_listfiler = ui::listBox(this, "listfiler", {360, 1080, 1215, 3375});
    m_txtnamn = ui::lineEdit(this, "txtnamn", QStringLiteral("Text1"), {360, 4440, 1215, 285});
    auto *ny = ui::button(this, "ny", QStringLiteral("ny"), {1560, 4440, 1215, 255});
    // "öppna" and "ta bort" are part of the design but this builder only creates lists.
    auto *oppna = ui::button(this, "Command2", QStringLiteral("öppna"), {1680, 1080, 1215, 255});
    auto *taBort = ui::button(this, "Command1", QStringLiteral("ta bort"), {1680, 1440, 1215, 255});
    m_txtglosa = ui::lineEdit(this, "txtglosa", QStringLiteral("Text1"), {120, 480, 1695, 285});
    m_txtsvar = ui::lineEdit(this, "txtsvar", QStringLiteral("Text2"), {1800, 480, 1695, 285});
    m_add = ui::button(this, "add", QStringLiteral("bygg"), {3480, 480, 615, 255});
    m_spara = ui::button(this, "spara", QStringLiteral("spara"), {3480, 720, 615, 255});
    // The word typed on the left lands in the right list and the answer in the left one.
    m_listglosa = ui::listBox(this, "listglosa", {1800, 720, 1695, 4155});
    m_listsvar = ui::listBox(this, "listsvar", {120, 720, 1695, 4155});
    auto *testaglosa = ui::button(this, "testaglosa", QStringLiteral("testa glosa"), {480, 5280, 1215, 375});
    auto *avsluta = ui::button(this, "avsluta", QString(), {3000, 5400, 735, 255}, 0x0000FF);
    m_tillbaka = ui::button(this, "tillbaka", QString(), {3720, 5400, 735, 255}, 0x000080);
    auto *rubrik = ui::label(this, "rubrik", QStringLiteral("Label1"), {120, 0, 3975, 375});
    // The label starts inside the book picture; its text begins after it.
    rubrik->setContentsMargins(m_picture.width() - rubrik->x() + 2, 0, 0, 0);
    m_info = ui::label(this, "info", QStringLiteral("Label1"), {3600, 1080, 975, 735});
    ui::fitLabel(m_info);

    // The word lists cover the name entry once shown; keep the boxes and buttons on top so
    // a second list can still be begun and nothing typed is hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{m_txtglosa, m_txtsvar, m_add, m_spara, m_txtnamn, ny})
        w->raise();

    ui::nameControls(this, {
                               {"listfiler", "sparade listor"},
                               {"txtnamn", "namn på ny lista"},
                               {"txtglosa", "ny glosa"},
                               {"txtsvar", "nytt svar"},
                               {"listglosa", "glosor i listan"},
                               {"listsvar", "svar i listan"},
                               {"avsluta", "stäng"},
                               {"tillbaka", "mörkröd knapp, gör inget"},
                           });
    ui::chooseWithArrows(m_listfiler);

    ui::setTabOrder({m_txtglosa, m_txtsvar, m_add, m_spara, m_listglosa, m_listsvar, m_tillbaka, m_listfiler,
                     m_txtnamn, ny, taBort, oppna, testaglosa, avsluta});

    connect(ny, &QPushButton::clicked, this, &GlosbyggWindow::startNewList);
    connect(m_add, &QPushButton::clicked, this, &GlosbyggWindow::addWord);
    connect(m_spara, &QPushButton::clicked, this, &GlosbyggWindow::saveList);
    connect(testaglosa, &QPushButton::clicked, this,
            [this] { ui::showMessage(m_info, QStringLiteral("Sorry, försök i en annan version")); });
    connect(avsluta, &QPushButton::clicked, this, &QWidget::close);
    // Enter goes from the word to its answer, then adds the pair; in the name box it begins the list.
    connect(m_txtglosa, &QLineEdit::returnPressed, this, [this] { ui::focusControl(m_txtsvar); });
    ui::pressOnEnterIn(m_txtsvar, m_add);
    ui::pressOnEnterIn(m_txtnamn, ny);

    load();
}

void GlosbyggWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void GlosbyggWindow::showMessage(Outcome outcome)
{
    ui::showMessage(m_info, messageFor(outcome));
}

void GlosbyggWindow::load()
{
    m_listfiler->clear();
    const Outcome read = m_builder.load();
    m_listfiler->addItems(m_builder.catalogue().names());
    for (QWidget *w : std::initializer_list<QWidget *>{m_listglosa, m_listsvar, m_txtglosa, m_spara,
                                                       m_txtsvar, m_add, m_tillbaka})
        w->hide();
    if (read != Outcome::Done)
        showMessage(read);
}

void GlosbyggWindow::startNewList()
{
    const bool hadCatalogue = m_builder.catalogueRead();
    const Outcome outcome = m_builder.startNewList(m_txtnamn->text());
    // A catalogue that could not be read at load may have been read now.
    if (!hadCatalogue && m_builder.catalogueRead())
        m_listfiler->addItems(m_builder.catalogue().names());
    if (outcome != Outcome::Done)
        return showMessage(outcome);
    m_listglosa->clear();
    m_listsvar->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{m_listglosa, m_listsvar, m_txtglosa, m_spara,
                                                       m_txtsvar, m_add, m_tillbaka})
        w->show();
    m_info->clear();
}

void GlosbyggWindow::addWord()
{
    const Outcome outcome = m_builder.addWord(m_txtglosa->text(), m_txtsvar->text());
    if (outcome != Outcome::Done)
        return showMessage(outcome);
    m_listglosa->addItem(m_txtglosa->text());
    m_listsvar->addItem(m_txtsvar->text());
    m_txtglosa->clear();
    m_txtsvar->clear();
    ui::focusControl(m_txtglosa);
    m_spara->show();
    // A refusal of an earlier add no longer applies.
    const QString shown = m_info->text();
    if (shown == messageFor(Outcome::NotStorable) || shown == messageFor(Outcome::Full))
        m_info->clear();
}

void GlosbyggWindow::saveList()
{
    const Outcome outcome = m_builder.save();
    if (outcome != Outcome::Done)
        return showMessage(outcome);
    ui::focusControl(m_txtglosa);
    m_spara->hide();
    ui::showMessage(m_info, QStringLiteral("sparade: ") + m_builder.listName());
}

} // namespace vocab

/*
 * Each helper looks its control up through control(), which ends the program when the name is
 * missing, so none checks for null. Mouse and key events go through QTest; enter clears the box in
 * code, then types through typeText.
 */
#include "gui.h"

#include "ui/controls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

void click(QWidget *window, const char *button)
{
    QTest::mouseClick(control<QAbstractButton>(window, button), Qt::LeftButton);
}

QString caption(QWidget *window, const char *name)
{
    return ui::captionOf(control<QWidget>(window, name));
}

QStringList rows(QWidget *window, const char *list)
{
    auto *box = control<QListWidget>(window, list);
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->item(i)->text();
    return texts;
}

void enter(QWidget *window, const char *box, const QString &text)
{
    auto *edit = control<QLineEdit>(window, box);
    edit->clear();
    typeText(edit, text);
}

void pressEnter(QWidget *window, const char *name)
{
    QTest::keyClick(control<QWidget>(window, name), Qt::Key_Return);
}

void typeText(QWidget *widget, const QString &text)
{
    // One click event per UTF-16 unit, with the character carried as the event's text: "å€" gives
    // two.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

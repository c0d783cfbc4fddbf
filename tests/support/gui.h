#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// Reaching a window's controls by objectName, as a user's clicks and keys reach them. A missing
// control stops the test program at once with a fatal error naming it (as Qt's own test asserts
// do), so a test never goes on with a control it does not have.

// The child of a window by class and objectName.
template <typename T> T *control(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named \"%s\"", qPrintable(window->objectName()), T::staticMetaObject.className(),
               name);
    return found;
}

// Clicks a button with the mouse.
void click(QWidget *window, const char *button);
// The caption or text a control shows.
QString caption(QWidget *window, const char *name);
// The rows of a list box, in order.
QStringList rows(QWidget *window, const char *list);
// Empties a one-line box and types the text into it key by key (any character, å and € too).
void enter(QWidget *window, const char *box, const QString &text);
// Presses Enter in a control.
void pressEnter(QWidget *window, const char *name);
// Types the text into the widget as key presses; unlike QTest::keyClicks it takes any
// character (å, ä, ö, €).
void typeText(QWidget *widget, const QString &text);

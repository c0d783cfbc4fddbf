/*
 * Turns a window's design table into Qt Test rows and compares the live window with them. Design
 * values stay in twips in the rows and go through ui::px only at the comparison.
 */
#include "control_table.h"

#include <QWidget>

void addControlColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("qtClass");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
}

void controlRow(const char *name, const char *qtClass, ui::Rect r, const QString &caption, bool visible)
{
    // The values must follow the order and types of the columns above. The name passes through %s
    // so that it is not read as a format itself.
    QTest::addRow("%s", name) << QString::fromLatin1(name) << QString::fromLatin1(qtClass)
                              << QRect(r.x, r.y, r.w, r.h) << caption << visible;
}

void verifyControlRow(QWidget *window)
{
    QFETCH(QString, name);
    QFETCH(QString, qtClass);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, visible);

    QWidget *w = window->findChild<QWidget *>(name);
    // A failed check returns from this function, so w is not null below.
    QVERIFY2(w, qPrintable(QStringLiteral("no control named ") + name));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), qtClass);
    // Position and size are converted one by one, not as right and bottom edges.
    QCOMPARE(w->geometry(),
             QRect(ui::px(twips.x()), ui::px(twips.y()), ui::px(twips.width()), ui::px(twips.height())));
    QCOMPARE(ui::captionOf(w), caption);
    QCOMPARE(w->isVisible(), visible);
}

void verifyWindow(QWidget *window, const char *form, const QString &title, int clientWidth, int clientHeight)
{
    QCOMPARE(window->objectName(), QString::fromLatin1(form));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->size(), QSize(ui::px(clientWidth), ui::px(clientHeight)));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
}

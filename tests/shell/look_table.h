#pragma once

#include "ui/look.h"

#include <QColor>
#include <QTest>
#include <QWidget>

// The colours and font of a window's controls against its design table: one _data() row per
// control. An invalid colour means "not set", the control keeps its palette.
inline void addLookColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
}

inline void lookRow(const char *name, QColor background, QColor text, const char *family, double points)
{
    QTest::addRow("%s", name) << QString::fromLatin1(name) << background << text
                              << QString::fromLatin1(family) << points;
}

// 0xBBGGRR as the design tables give it.
inline QColor bgr(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

inline void verifyLookRow(QWidget *window)
{
    QFETCH(QString, name);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QWidget *w = window->objectName() == name ? window : window->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(QStringLiteral("no control named ") + name));
    if (background.isValid())
        QCOMPARE(ui::background(w), background);
    if (text.isValid())
        QCOMPARE(ui::textColour(w), text);
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().bold(), family == u"DejaVu Sans Mono");
}

#pragma once

#include "ui/controls.h"
#include "ui/window.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

// Checks a window's controls against its design table: one _data() row per control.
//   void data() { addControlColumns(); controlRow("cmdpass", "QPushButton", {1320, 3360, 615, 315}, "ok"); }
//   void test() { ... verifyControlRow(window); }
void addControlColumns();
void controlRow(const char *name, const char *qtClass, ui::Rect twips, const QString &caption,
                bool visible = true);
// Uses the current row's data; the window must have been shown.
void verifyControlRow(QWidget *window);

// The window itself: objectName, title, client size in twips.
void verifyWindow(QWidget *window, const char *form, const QString &title, int clientWidth, int clientHeight);

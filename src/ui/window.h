#pragma once

#include "look.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace ui {

enum class Border {
    FixedSingle, // title bar and close box, fixed size
    Sizable,     // title bar with minimize and maximize, resizable
    FixedTool,   // tool-window title bar, fixed size
    SizableTool, // tool-window title bar, resizable
    None,        // no border and no title bar
};

struct WindowSpec
{
    const char *form; // objectName
    QString title;
    int clientWidth, clientHeight;  // twips
    std::optional<QPoint> position; // twips; the desktop places it when absent
    std::optional<Colour> backgroundColour;
    Border border = Border::FixedSingle;
    bool inTaskbar = true;
};

// Makes a parentless widget one of the program's windows: name, title, flags, size, place,
// background, and the lifetime rules (deleted on close; every window keeps the program alive).
void setupWindow(QWidget *window, const WindowSpec &spec);

// Sets the tab order to the given controls, in that order; the first one is where the order
// starts (and so the control that gets the focus when the window is shown, if it can).
void setTabOrder(std::initializer_list<QWidget *> controls);

// The window's controls that Tab visits, in tab order from its start (hidden ones included).
QList<QWidget *> tabOrderWidgets(const QWidget *window);
QStringList tabOrder(const QWidget *window);

} // namespace ui

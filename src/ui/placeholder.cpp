/*
 * Makes a bare, parentless widget, passes it through setupWindow and returns it.
 */
#include "app_context.h"
#include "window.h"

#include <QWidget>

namespace ui {

QWidget *placeholderWindow(const char *form)
{
    auto *w = new QWidget;
    setupWindow(w, {form, QString::fromLatin1(form), 4000, 3000, std::nullopt, std::nullopt});
    return w;
}

} // namespace ui

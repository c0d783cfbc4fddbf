#include "window_manager.h"

#include "focus.h"
#include "look.h"

#include <QWidget>

namespace ui {

WindowManager::~WindowManager()
{
    // Ending the program: open windows go without running any step of their own.
    for (auto &[form, window] : m_open)
        delete window.data();
}

void WindowManager::add(const QString &form, Factory factory)
{
    m_factories[form] = std::move(factory);
}

QWidget *WindowManager::find(const QString &form) const
{
    const auto it = m_open.find(form);
    if (it == m_open.end())
        return nullptr;
    // A closed window waits for its deferred deletion hidden: it is no longer open.
    QWidget *window = it->second.data();
    return window && window->isVisible() ? window : nullptr;
}

QWidget *WindowManager::show(const QString &form)
{
    if (QWidget *open = find(form)) {
        // Raising a minimized window would leave it out of sight.
        open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const auto it = m_factories.find(form);
    if (it == m_factories.end())
        return nullptr;
    QWidget *window = it->second();
    m_open[form] = window;
    showNew(window);
    return window;
}

void WindowManager::close(const QString &form)
{
    if (QWidget *open = find(form))
        open->close();
}

void showNew(QWidget *window)
{
    fitButtonCaptions(window);
    window->show();
    window->activateWindow();
    if (auto *focus = window->findChild<FocusEvents *>(QString(), Qt::FindDirectChildrenOnly))
        focus->focusFirst();
    else
        focusFirstControl(window); // no handlers to run
}

} // namespace ui

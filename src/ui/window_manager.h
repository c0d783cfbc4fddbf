#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace ui {

// Knows how to create every window by its form name and which ones are open. Showing a window
// that is closed creates it (initial settings, load step, focus); showing an open one raises it.
class WindowManager
{
public:
    using Factory = std::function<QWidget *()>;

    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    void add(const QString &form, Factory factory);
    QWidget *show(const QString &form);
    // The open window of that form, or nullptr (also for one closed but not yet deleted).
    QWidget *find(const QString &form) const;
    void close(const QString &form);

private:
    std::map<QString, Factory> m_factories;
    std::map<QString, QPointer<QWidget>> m_open;
};

// Shows a newly made window and runs its first control's GotFocus.
void showNew(QWidget *window);

} // namespace ui

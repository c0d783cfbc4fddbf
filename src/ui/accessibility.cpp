/*
 * Gives controls their spoken names, makes marked top-level widgets report the window role and
 * raises alerts for failure messages. markAsWindow sees to the interface factory before it sets
 * the property that factory looks for. showMessage sets the text first, because announce reads it
 * back from the control for the signal that goes out beside Qt's alert.
 */
#include "accessibility.h"

#include "core/messages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace ui {
namespace {
const char *const kProgramWindow = "kovraWindow";

// Qt asks with the widget's own class name first and then with its base classes; only the first is
// answered here. Null leaves an unmarked or child widget to Qt's other factories.
QAccessibleInterface *windowRole(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (!w->isWindow() || !w->property(kProgramWindow).toBool())
        return nullptr;
    return new QAccessibleWidget(w, QAccessible::Window);
}

QString shownText(const QWidget *control)
{
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    return {};
}
} // namespace

void nameControls(QWidget *window, std::initializer_list<AccessibleName> names)
{
    for (const AccessibleName &n : names) {
        auto *w = window->findChild<QWidget *>(QString::fromLatin1(n.control));
        // A name without a control stops a debug build; a release build skips it and names the
        // rest.
        Q_ASSERT_X(w, "nameControls", n.control);
        if (w)
            w->setAccessibleName(QString::fromUtf8(n.name));
    }
}

void useWindowRole()
{
    static const bool installed = (QAccessible::installFactory(windowRole), true);
    Q_UNUSED(installed);
}

void markAsWindow(QWidget *window)
{
    useWindowRole();
    window->setProperty(kProgramWindow, true);
}

Announcements &Announcements::instance()
{
    static Announcements announcements;
    return announcements;
}

void announce(QWidget *control)
{
    QAccessibleEvent alert(control, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    Q_EMIT Announcements::instance().announced(control, shownText(control));
}

bool isFailureMessage(const QString &text)
{
    namespace m = core::messages;
    // Whole texts are compared, so a failure word with anything added to it does not count.
    for (const QString *failure : {&m::failed, &m::damaged, &m::unstorable, &m::full, &m::nameRefused,
                                   &m::empty, &m::noCards}) {
        if (text == *failure)
            return true;
    }
    return false;
}

void showMessage(QWidget *messageLabel, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(messageLabel))
        l->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(messageLabel))
        e->setText(text);
    if (isFailureMessage(text))
        announce(messageLabel);
}

} // namespace ui

#include "accessibility.h"

#include "core/messages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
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

// A password box as a screen reader sees it: an editable password field with its name, and no
// text interface. Qt 6.4's line edit puts every inserted character, and the scrambled ones the
// program writes over them, into its text events whatever the echo mode; its bridge sends a
// text event only for an object with a text interface, so none of them leaves the program.
class PasswordBox : public QAccessibleWidget
{
public:
    explicit PasswordBox(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.passwordEdit = true;
        s.focusable = true;
        return s;
    }
};

const char *const kPasswordBox = "kovraPasswordBox";

QAccessibleInterface *passwordBoxFactory(const QString &className, QObject *object)
{
    auto *box = qobject_cast<QLineEdit *>(object);
    if (!box || className != QLatin1String(object->metaObject()->className()) ||
        !box->property(kPasswordBox).toBool())
        return nullptr;
    return new PasswordBox(box);
}

// What a screen reader takes as the object the user is on: the focused control, or its focused
// row.
QAccessibleInterface *focusedInterface(QWidget *fallback)
{
    QWidget *focus = QApplication::focusWidget();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus ? focus : fallback);
    if (iface && iface->focusChild())
        iface = iface->focusChild();
    return iface;
}

// Qt 6.4's Linux bridge drops QAccessible::Alert, and QAccessibleAnnouncementEvent comes only
// with Qt 6.8. A screen reader speaks a change of the focused object's description, so the
// message goes out as that change (an empty description first, so the same message twice is
// spoken twice) without moving the focus. The signal is sent on the bridge's own connection, so
// it comes from the bus name the object lives on: "a11y" is the name Qt gives that connection
// internally, no API; the desktop tier's screen-reader run catches a change. The arguments are
// the ones the bridge sends with its own events.
void speakAsDescription(QAccessibleInterface *focused, const QString &text)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!focused || !bus.isConnected())
        return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(focused));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    for (const QString &description : {QString(), text}) {
        QDBusMessage change = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"),
                                                         QStringLiteral("PropertyChange"));
        change << QStringLiteral("accessible-description") << 0 << 0
               << QVariant::fromValue(QDBusVariant(description)) << QVariant::fromValue(application);
        bus.send(change);
    }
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

void hideFromScreenReaders(QLineEdit *passwordBox)
{
    static const bool installed = (QAccessible::installFactory(passwordBoxFactory), true);
    Q_UNUSED(installed);
    passwordBox->setProperty(kPasswordBox, true);
    // Qt makes a widget's interface as soon as something about it changes, accessibility on or
    // not; one made before the box became a password box would still show its text.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(passwordBox);
    if (iface && !dynamic_cast<PasswordBox *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void announce(QWidget *control)
{
    const QString text = shownText(control);
    speakAsDescription(focusedInterface(control), text);
    Q_EMIT Announcements::instance().announced(control, text);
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

void showMessage(QWidget *messageLabel, const QString &text, Spoken spoken)
{
    if (auto *l = qobject_cast<QLabel *>(messageLabel))
        l->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(messageLabel))
        e->setText(text);
    if (spoken == Spoken::Always || isFailureMessage(text))
        announce(messageLabel);
}

} // namespace ui

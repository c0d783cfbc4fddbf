#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>

class QLineEdit;
class QWidget;

// What a screen reader hears: the names of the controls whose caption does not say what they are
// for, the window role of every window, and the spoken announcement of a new failure message.
namespace ui {

struct AccessibleName
{
    const char *control; // objectName
    const char *name;    // UTF-8, Swedish
};

// Gives each named control of the window its accessible name (a window's names table).
void nameControls(QWidget *window, std::initializer_list<AccessibleName> names);

// Makes screen readers see the program's windows as windows (Qt's plain widget is a "filler").
// setupWindow calls it; it takes effect once per program.
void useWindowRole();
// Marks a widget as one of the program's windows for that role.
void markAsWindow(QWidget *window);

// Reports every announcement, so tests can see what a screen reader would have been told
// (on a platform without accessibility Qt delivers the event to no one).
class Announcements : public QObject
{
    Q_OBJECT
public:
    static Announcements &instance();

Q_SIGNALS:
    void announced(QObject *control, const QString &text);

private:
    Announcements() = default;
};

// Has a screen reader speak the message the control shows now, as it is shown, while the focus
// stays where it is; the same message again is spoken again. The one place that knows how.
void announce(QWidget *control);

// Keeps a password box's characters, typed or scrambled, off the accessibility bus; the box
// still reads as a password field with its name. setPasswordMask calls it.
void hideFromScreenReaders(QLineEdit *passwordBox);

// The fixed failure and refusal words, which a message label announces when it shows them.
bool isFailureMessage(const QString &text);

enum class Spoken { IfFailure, Always };

// Puts a message into a message label (a QLabel or a QLineEdit) and announces it when it is a
// failure, or always (a verdict or a report the user waits for): the one way windows show their
// messages.
void showMessage(QWidget *messageLabel, const QString &text, Spoken spoken = Spoken::IfFailure);

} // namespace ui

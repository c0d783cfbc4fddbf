#pragma once

#include "look.h"

#include <QString>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPixmap;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Creation of the windows' controls from their settings: place and size in twips, the
// objectName the control's own name, so outside tools and tests find it.
namespace ui {

struct Rect
{
    int x, y, w, h; // twips
};

QPushButton *button(QWidget *parent, const char *name, const QString &caption, Rect r);
// A button that shows its background colour.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, Rect r, Colour bg);
// The same in the Fixedsys 9 caption most windows' buttons share.
QPushButton *fixedsysButton(QWidget *parent, const char *name, const QString &caption, Rect r, Colour bg);
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text, Rect r);
QPlainTextEdit *textBox(QWidget *parent, const char *name, const QString &text, Rect r);
// Labels take no focus, wrap within their size and are transparent until given a background.
QLabel *label(QWidget *parent, const char *name, const QString &caption, Rect r);
// A label in the Fixedsys 9 look several windows share, on its own background.
QLabel *fixedsysLabel(QWidget *parent, const char *name, const QString &caption, Rect r, Colour background,
                      Colour text);
// White Fixedsys on black, as the launcher's and the password windows' labels are.
QLabel *whiteOnBlackLabel(QWidget *parent, const char *name, const QString &caption, Rect r,
                          double points = 9);
QListWidget *listBox(QWidget *parent, const char *name, Rect r);
QRadioButton *option(QWidget *parent, QButtonGroup *group, const char *name, const QString &caption, Rect r);
QLabel *image(QWidget *parent, const char *name, const QPixmap &picture, Rect r);

// Where the window itself puts the focus. A text box that still holds the text it was made with
// has that text selected, so typing replaces it.
void focusControl(QWidget *control);
void selectInitialText(QWidget *control);

void setBorder(QLabel *label); // single-line border
void place(QWidget *control, Rect r);

// The caption or text a control shows (tests and tools read controls this way).
QString captionOf(const QWidget *control);

} // namespace ui

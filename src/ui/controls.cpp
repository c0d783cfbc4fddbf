#include "controls.h"

#include "keyboard.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ui {
namespace {
const char *const kInitialText = "kovraInitialText";

template <typename W> W *make(QWidget *parent, const char *name, Rect r)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    place(w, r);
    return w;
}
} // namespace

void place(QWidget *control, Rect r)
{
    control->setGeometry(px(r.x), px(r.y), px(r.w), px(r.h));
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, Rect r)
{
    auto *b = make<QPushButton>(parent, name, r);
    b->setText(caption);
    // In a dialog an auto-default button can take an Enter pressed in another control; this keeps
    // the button out of that.
    b->setAutoDefault(false);
    pressOnEnter(b);
    return b;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, Rect r, Colour bg)
{
    auto *b = button(parent, name, caption, r);
    setBackground(b, bg);
    return b;
}

QPushButton *fixedsysButton(QWidget *parent, const char *name, const QString &caption, Rect r, Colour bg)
{
    auto *b = button(parent, name, caption, r, bg);
    setFont(b, u"Fixedsys", 9);
    return b;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text, Rect r)
{
    auto *e = make<QLineEdit>(parent, name, r);
    e->setText(text);
    // Kept apart from the box's text, which changes as the user types.
    e->setProperty(kInitialText, text);
    return e;
}

QPlainTextEdit *textBox(QWidget *parent, const char *name, const QString &text, Rect r)
{
    auto *e = make<QPlainTextEdit>(parent, name, r);
    e->setPlainText(text);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A plain text edit takes Tab as a character by default, so that key alone does not leave the
    // box.
    leaveWithCtrlTab(e);
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, Rect r)
{
    auto *l = make<QLabel>(parent, name, r);
    l->setText(caption);
    // Without this QLabel guesses the format, and a caption containing tags could be shown as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

namespace {
// Background comes before text colour; both have the same type, so the compiler accepts them
// swapped.
QLabel *colouredLabel(QWidget *parent, const char *name, const QString &caption, Rect r, Colour background,
                      Colour text, double points)
{
    auto *l = label(parent, name, caption, r);
    setBackground(l, background);
    setTextColour(l, text);
    setFont(l, u"Fixedsys", points);
    return l;
}
} // namespace

QLabel *fixedsysLabel(QWidget *parent, const char *name, const QString &caption, Rect r, Colour background,
                      Colour text)
{
    return colouredLabel(parent, name, caption, r, background, text, 9);
}

QLabel *whiteOnBlackLabel(QWidget *parent, const char *name, const QString &caption, Rect r, double points)
{
    return colouredLabel(parent, name, caption, r, 0x000000, 0xFFFFFF, points);
}

namespace {
// A list getting the focus with no row chosen makes its first row current, which looks chosen and
// is reported to a screen reader as the focused row, though pressing a button finds none chosen.
// Setting "no current row" first makes the list leave it so; the arrow keys still start at the top.
class NoRowOnFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *list = static_cast<QListWidget *>(watched);
        if (event->type() == QEvent::FocusIn && !list->currentIndex().isValid() &&
            list->selectedItems().isEmpty())
            list->setCurrentIndex(QModelIndex());
        return false;
    }
};
} // namespace

QListWidget *listBox(QWidget *parent, const char *name, Rect r)
{
    auto *l = make<QListWidget>(parent, name, r);
    l->installEventFilter(new NoRowOnFocus(l));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: laying them out alike keeps a change of a full
    // list from measuring every row's text again.
    l->setUniformItemSizes(true);
    return l;
}

// The group, not the parent, decides which options exclude one another, so one parent can hold
// several independent sets.
QRadioButton *option(QWidget *parent, QButtonGroup *group, const char *name, const QString &caption, Rect r)
{
    auto *o = make<QRadioButton>(parent, name, r);
    o->setText(caption);
    group->addButton(o);
    return o;
}

QLabel *image(QWidget *parent, const char *name, const QPixmap &picture, Rect r)
{
    auto *l = make<QLabel>(parent, name, r);
    l->setPixmap(picture);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

void selectInitialText(QWidget *control)
{
    // Qt selects a box's text only when the focus comes by Tab; a selection made here stays when
    // the focus arrives later, with the window's activation.
    auto *box = qobject_cast<QLineEdit *>(control);
    // A box made with "abc" is selected while it reads "abc", also when changed and typed back,
    // but not at "abcd". A box without the property is left alone.
    if (box && box->property(kInitialText).isValid() && box->text() == box->property(kInitialText).toString())
        box->selectAll();
}

void focusControl(QWidget *control)
{
    control->setFocus(Qt::OtherFocusReason);
    selectInitialText(control);
}

void setBorder(QLabel *label)
{
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
}

// The control must not be null: every cast would fail and the last line would dereference it. A
// label made by image gives an empty text, as it holds a picture instead.
QString captionOf(const QWidget *control)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (auto *t = qobject_cast<const QPlainTextEdit *>(control))
        return t->toPlainText();
    return control->windowTitle();
}

} // namespace ui

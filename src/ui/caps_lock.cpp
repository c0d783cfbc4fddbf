#include "caps_lock.h"

#include "look.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <optional>

namespace ui {
namespace {

// Caps Lock is one for the whole desktop: what one box learnt holds for the others.
std::optional<bool> capsLockOn;

// X11 reports its lock modifier (LockMask) in every key event's state, as it was before the key.
constexpr quint32 kX11LockMask = 0x2;

void learnFrom(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_CapsLock) {
        if (capsLockOn)
            capsLockOn = !*capsLockOn;
        return;
    }
    if (QGuiApplication::platformName() == u"xcb") {
        capsLockOn = (key->nativeModifiers() & kX11LockMask) != 0;
        return;
    }
    const QString text = key->text();
    if (text.size() != 1 || text[0].toUpper() == text[0].toLower())
        return; // not a letter with two cases
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    capsLockOn = text[0].isUpper() != shift;
}

class CapsLockWatch : public QObject
{
public:
    explicit CapsLockWatch(QLineEdit *box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            learnFrom(static_cast<QKeyEvent *>(event));
            showHint(capsLockOn.value_or(false));
            break;
        case QEvent::FocusIn:
            showHint(capsLockOn.value_or(false));
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            showHint(false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void showHint(bool on)
    {
        if (!on || !m_box->hasFocus()) {
            if (m_hint)
                m_hint->hide();
            return;
        }
        if (!m_hint) {
            // A tooltip window of the box's own, so it goes with the box.
            m_hint = new QLabel(kCapsLockHint, m_box, Qt::ToolTip);
            m_hint->setObjectName(QStringLiteral("capsLockHint"));
            QPalette pal = fixedPalette();
            pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
            pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
            m_hint->setPalette(pal);
            m_hint->setAutoFillBackground(true);
            m_hint->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_hint->setMargin(2);
            m_hint->adjustSize();
        }
        // Beside the box, on its right, inside the screen.
        QPoint at = m_box->mapToGlobal(QPoint(m_box->width() + 4, (m_box->height() - m_hint->height()) / 2));
        if (const QScreen *screen = m_box->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::min(at.x(), area.right() + 1 - m_hint->width()));
            at.setY(
                std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_hint->height())));
        }
        m_hint->move(at);
        m_hint->show();
    }

    QLineEdit *m_box;
    QLabel *m_hint = nullptr;
};

} // namespace

void watchCapsLock(QLineEdit *box)
{
    box->installEventFilter(new CapsLockWatch(box));
}

} // namespace ui

// Grabs every window into PNG files, with a little sample data, so the pictures follow the code.
//   kovra_screenshots OUTPUT_FOLDER
//     offscreen, for the user's guide (run by tools/screenshots);
//   kovra_screenshots --screen [--change FROM TO] OUTPUT_FOLDER
//     on the real display (the desktop tier, tools/desktop-looks): every window stays open, the
//     windows side by side, and each one's client area is read back from the X server while it
//     is the active window, the text cursor masked and the pointer outside. With --change, FROM
//     is renamed to TO (a theme's settings file replaced while windows are open) once the first
//     windows are shown, and the rest open after the desktop's change has reached the program.
#include "app.h"

#include "text/restore_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Notices that the desktop's theme, palette or font reached the program.
class ChangeWatch : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ThemeChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ApplicationFontChange:
        case QEvent::StyleChange:
            seen = true;
            break;
        default:
            break;
        }
        return false;
    }
};

class Shooter
{
public:
    Shooter(QString folder, ui::WindowManager &windows, bool onScreen)
        : m_folder(std::move(folder)), m_windows(windows), m_onScreen(onScreen)
    {
    }

    // Shows the form and lets prepare drive it; offscreen its picture is saved at once.
    void shoot(const QString &form, const std::function<void(QWidget *)> &prepare = {})
    {
        QWidget *w = m_windows.show(form);
        if (!w) {
            fail("no window " + form);
            return;
        }
        if (prepare)
            prepare(w);
        QCoreApplication::processEvents();
        if (!m_onScreen) {
            save(w->grab().toImage(), form);
            return;
        }
        m_shown.push_back(form);
        if (!waitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }))
            fail("not shown: " + form);
    }

    // On the screen: sets the windows side by side (none covers another), puts the pointer
    // outside them and saves each one's client area as the X server holds it.
    void shootScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        QPoint at(0, 0);
        int rowHeight = 0;
        std::vector<QPoint> places;
        for (const QString &form : m_shown) {
            QWidget *w = m_windows.find(form);
            const QSize frame = w->frameGeometry().size();
            if (at.x() + frame.width() > area.width()) {
                at = {0, at.y() + rowHeight};
                rowHeight = 0;
            }
            w->move(at);
            places.push_back(at);
            at.rx() += frame.width();
            rowHeight = std::max(rowHeight, frame.height());
        }
        QCursor::setPos(screen, area.bottomRight());
        for (size_t i = 0; i < m_shown.size(); ++i) {
            QWidget *w = m_windows.find(m_shown[i]);
            if (!waitFor([&] { return w->frameGeometry().topLeft() == places[i]; }))
                fail(QStringLiteral("not moved: %1 at %2,%3 for %4,%5")
                         .arg(m_shown[i])
                         .arg(w->frameGeometry().x())
                         .arg(w->frameGeometry().y())
                         .arg(places[i].x())
                         .arg(places[i].y()));
        }
        for (const QString &form : m_shown)
            grabShown(m_windows.find(form), form);
        save(screen->grabWindow(0).toImage(), QStringLiteral("ROOT"));
    }

    // On the screen, after shootScreen: lets prepare drive an open window into another state and
    // saves its client area again, as name.
    void again(const QString &form, const QString &name, const std::function<void(QWidget *)> &prepare)
    {
        QWidget *w = m_windows.find(form);
        if (!w) {
            fail("not open: " + form);
            return;
        }
        prepare(w);
        grabShown(w, name);
    }

    // On the screen: opens the restore question of the window form, saves its text as name in
    // questions/ (its layout follows the desktop: the buttons' order, the title's font) and
    // fails unless the text stands out from its background at least 7:1, then answers "Nej".
    void question(const QString &form, const QString &name, const text::RestoreOffer &offer)
    {
        bool grabbed = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow())
                return;
            poll.stop();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                QCursor::setPos(box->screen(), box->screen()->geometry().bottomRight());
                label->repaint();
                const QImage own = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QImage now;
                if (!waitFor([&] {
                        now = grabScreen(box).copy(QRect(label->mapTo(box, QPoint(0, 0)), label->size()));
                        return now == own;
                    }))
                    std::fprintf(stderr, "%s: the screen never showed what it draws\n", qPrintable(name));
                QDir(m_folder).mkpath(QStringLiteral("questions"));
                save(now, QStringLiteral("questions/") + name);
                const double ratio = contrast(now);
                if (ratio < 7)
                    fail(QStringLiteral("%1: text at %2:1 only").arg(name).arg(ratio, 0, 'f', 2));
                grabbed = true;
            }
            box->escapeButton()->click();
        });
        poll.start();
        text::MessageBoxRestoreQuestion().restore(m_windows.find(form), offer);
        if (!grabbed)
            fail("no question for " + form);
    }

    // Replaces to by from (a rename, as a settings program saves) and waits for the program to
    // hear of it.
    void change(const QString &from, const QString &to)
    {
        ChangeWatch watch;
        qApp->installEventFilter(&watch);
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            fail("cannot rename " + from);
        if (!waitFor([&] { return watch.seen; }, 15000))
            fail("the desktop's change never arrived");
        // A theme sends several events in a row; let them all arrive.
        for (watch.seen = true; watch.seen;) {
            watch.seen = false;
            waitFor([] { return false; }, 500);
        }
        qApp->removeEventFilter(&watch);
        // What the theme now gives the application, as at the start.
        QFile given(m_folder + QStringLiteral("/desktop-changed.txt"));
        if (given.open(QIODevice::WriteOnly)) {
            given.write(QStringLiteral("%1 %2\n")
                            .arg(QApplication::palette().color(QPalette::Window).name(), QApplication::font().family())
                            .toUtf8());
        }
    }

    bool failed() const { return m_failed; }

private:
    void fail(const QString &why)
    {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        m_failed = true;
    }

    void save(const QImage &picture, const QString &form)
    {
        const QString file = m_folder + u'/' + form + QStringLiteral(".png");
        if (!picture.save(file))
            fail("cannot write " + file);
    }

    // Saves the client area of a shown window as the X server holds it, once it is on top.
    void grabShown(QWidget *w, const QString &name)
    {
        w->raise();
        w->activateWindow();
        if (!waitFor([w] { return w->isActiveWindow(); }))
            fail("not active: " + name);
        // A box's selected text is X's primary selection, which another box's selection takes
        // over (and clears here) whenever its turn comes: no selection, in every case alike.
        if (auto *box = qobject_cast<QLineEdit *>(w->focusWidget()))
            box->deselect();
        // Read once the screen shows what the window draws itself: until the window manager has
        // raised it and the others have really moved, a part of another may cover it.
        w->repaint();
        const QImage own = masked(w->grab().toImage().convertToFormat(QImage::Format_RGB32), w);
        QImage now;
        if (!waitFor([&] {
                now = masked(grabScreen(w), w);
                return now == own;
            }))
            std::fprintf(stderr, "%s: the screen never showed what it draws\n", qPrintable(name));
        save(now, name);
    }

    // How far the text stands out: the contrast (as WCAG reckons it) between the picture's
    // commonest colour, its background, and the colour farthest from it in luminance.
    static double contrast(const QImage &picture)
    {
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        std::map<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y) | 0xff000000u];
        if (counts.empty())
            return 0;
        const QRgb background =
            std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })
                ->first;
        const double back = luminance(background);
        double best = 1;
        for (const auto &[colour, n] : counts) {
            const double l = luminance(colour);
            best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
        }
        return best;
    }

    static QImage grabScreen(const QWidget *w)
    {
        return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The blinking text cursor, in whatever phase it was read, as a fixed block.
    static QImage masked(QImage picture, const QWidget *window)
    {
        const QWidget *focus = window->focusWidget();
        QRect cursor;
        if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus)) {
            const QRect r = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            cursor = QRect(focus->mapTo(window, r.topLeft()), r.size());
        }
        if (cursor.isValid()) {
            QPainter p(&picture);
            p.fillRect(cursor.adjusted(-2, -1, 2, 1), Qt::magenta);
        }
        return picture;
    }

    QString m_folder;
    ui::WindowManager &m_windows;
    bool m_onScreen;
    std::vector<QString> m_shown;
    bool m_failed = false;
};

// Null unless a descendant has both this object name and type T. click passes over a null, but the
// direct uses in main need the child to exist.
template <typename T = QWidget> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The button's slots run before this returns when connected directly, so a following step sees
// their effect. A disabled button ignores the click.
void click(QWidget *w, const char *name)
{
    if (auto *b = child<QAbstractButton>(w, name))
        b->click();
}

// Opened without text mode, so the CR LF pairs reach the disk as given. QFile makes no folders:
// the data directory must be set up before the first call.
void write(const core::DataDirectory &data, const QString &name, const QByteArray &bytes)
{
    QFile f(data.file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool onScreen = args.value(0) == u"--screen";
    if (onScreen)
        args.removeFirst();
    QString changeFrom, changeTo;
    if (onScreen && args.value(0) == u"--change" && args.size() >= 3) {
        changeFrom = args[1];
        changeTo = args[2];
        args.remove(0, 3);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kovra_screenshots [--screen [--change FROM TO]] OUTPUT_FOLDER\n");
        return 2;
    }
    if (!onScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString folder = args[0];
    QDir().mkpath(folder);
    if (onScreen) {
        // What the desktop's theme gives, before the program's look replaces it: a case whose
        // theme never came would prove nothing.
        QFile given(folder + QStringLiteral("/desktop.txt"));
        if (given.open(QIODevice::WriteOnly)) {
            given.write(QStringLiteral("%1 %2\n")
                            .arg(QApplication::palette().color(QPalette::Window).name(), QApplication::font().family())
                            .toUtf8());
        }
    }
    app::applyLook(application);

    QTemporaryDir temp;
    ui::WindowManager windows;
    // A frozen clock, so the pictures change only when the windows do.
    core::ClockRandomSource random([] { return uint64_t(20261222); });
    const ui::AppContext context{core::DataDirectory(temp.path() + QStringLiteral("/kovra")), windows,
                                 random};
    context.data.ensureExists();
    write(context.data, QStringLiteral("bygg1.kovra"), " 3 \r\nmatte\r\nengelska glosor\r\nbio\r\n");
    write(context.data, QStringLiteral("bygg2.kovra"), " 2 \r\nhandla\r\nringa mormor\r\n");
    write(context.data, QStringLiteral("hiscore.kovra"),
          "Anna\r\n 3200 \r\nBo\r\n 1600 \r\nCilla\r\n 800 \r\nDan\r\n 400 \r\n\r\n 0 \r\n");
    write(context.data, QStringLiteral("notes.txt"), "Handla mj\xF6lk\r\nRinga mormor p\xE5 s\xF6ndag\r\n");
    write(context.data, QStringLiteral("glos/filer.kvr"), " 2 \r\nengelska\r\ntyska\r\n");
    write(context.data, QStringLiteral("glos/engelska.kovra"), " 3 \r\nhund\r\nkatt\r\nh\xE4st\r\n");
    write(context.data, QStringLiteral("glos/engelska2.kovra"), " 3 \r\ndog\r\ncat\r\nhorse\r\n");
    write(context.data, QStringLiteral("glos/tyska.kovra"), " 1 \r\nhund\r\n");
    write(context.data, QStringLiteral("glos/tyska2.kovra"), " 1 \r\nHund\r\n");
    app::registerAllWindows(context);

    Shooter shooter(folder, windows, onScreen);
    shooter.shoot(QStringLiteral("start"), [](QWidget *w) { click(w, "cmdpass"); });
    shooter.shoot(QStringLiteral("losenord"));
    shooter.shoot(QStringLiteral("glosor"));
    shooter.shoot(QStringLiteral("glosbygg"), [](QWidget *w) {
        child<QLineEdit>(w, "txtnamn")->setText(QStringLiteral("franska"));
        click(w, "ny");
        const char *pairs[][2] = {{"hund", "chien"}, {"katt", "chat"}, {"bok", "livre"}};
        for (const auto &pair : pairs) {
            child<QLineEdit>(w, "txtglosa")->setText(QString::fromUtf8(pair[0]));
            child<QLineEdit>(w, "txtsvar")->setText(QString::fromUtf8(pair[1]));
            click(w, "add");
        }
    });
    shooter.shoot(QStringLiteral("glostest"), [](QWidget *w) {
        child<QListWidget>(w, "listfiler")->setCurrentRow(0);
        click(w, "oppna");
        child<QLineEdit>(w, "txtsvar")->setText(QStringLiteral("dog"));
        click(w, "ratta");
    });
    shooter.shoot(QStringLiteral("spela"), [](QWidget *w) {
        for (int i = 0; i < 4; ++i)
            click(w, "dra");
    });
    shooter.shoot(QStringLiteral("notepad"));
    shooter.shoot(QStringLiteral("skriva"), [](QWidget *w) {
        child<QPlainTextEdit>(w, "text")->setPlainText(
            QStringLiteral("Kära dagbok,\n\nidag lärde jag mig tio nya glosor."));
    });
    if (!changeFrom.isEmpty())
        shooter.change(changeFrom, changeTo);
    shooter.shoot(QStringLiteral("byggare"));
    shooter.shoot(QStringLiteral("rakna"));
    shooter.shoot(QStringLiteral("cigg"), [](QWidget *w) { click(w, "go"); });
    shooter.shoot(QStringLiteral("ypk"), [](QWidget *w) { click(w, "Command1"); });
    if (onScreen) {
        shooter.shootScreen();
        // Texts the fitting rule shortens, makes smaller or leaves: with the desktop's fonts they
        // were cut.
        shooter.again(QStringLiteral("spela"), QStringLiteral("spela-no-cards"), [](QWidget *w) {
            child<QLineEdit>(w, "Text1")->setText(QStringLiteral("0"));
            click(w, "dra");
        });
        shooter.again(QStringLiteral("cigg"), QStringLiteral("cigg-long-cost"), [](QWidget *w) {
            child<QLineEdit>(w, "txtpris")->setText(QStringLiteral("55.55"));
            child<QLineEdit>(w, "txtdag")->setText(QStringLiteral("23"));
            child<QLineEdit>(w, "txtdagar")->setText(QStringLiteral("3653"));
            click(w, "go");
        });
        // kovra's own question stays readable.
        shooter.question(QStringLiteral("skriva"), QStringLiteral("restore-question"),
                         {QDateTime(QDate(2026, 12, 24), QTime(7, 5)), true, QStringLiteral("skriva"),
                          QStringLiteral("/home/anna/text/brev till mormor.txt")});
    }
    return shooter.failed() ? 1 : 0;
}

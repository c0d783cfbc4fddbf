// Grabs every window offscreen into PNG files for the README, with a little sample data, so the
// pictures follow the code. Usage: kovra_screenshots OUTPUT_FOLDER (run by tools/screenshots).
#include "app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace {

// Takes one picture per form and remembers whether any failed. A failure doesn't stop the later
// shots; main turns it into the exit code. The window manager is held by reference and must
// outlive this object.
class Shooter
{
public:
    Shooter(QString folder, ui::WindowManager &windows) : m_folder(std::move(folder)), m_windows(windows) {}

    // Shows the form, lets prepare drive it, then saves its picture.
    void shoot(const QString &form, const std::function<void(QWidget *)> &prepare = {})
    {
        QWidget *w = m_windows.show(form);
        if (!w) {
            std::fprintf(stderr, "no window %s\n", qPrintable(form));
            m_failed = true;
            return;
        }
        if (prepare)
            prepare(w);
        // Lets pending layout and paint events from the show and from prepare run before the
        // picture is taken.
        QCoreApplication::processEvents();
        // The form's name is also the file's name: "start" becomes start.png in the output folder.
        const QString file = m_folder + u'/' + form + QStringLiteral(".png");
        if (!w->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            m_failed = true;
        }
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    ui::WindowManager &m_windows;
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
    // Must precede the QApplication, whose constructor chooses the platform. Offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kovra_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Makes missing parents too. If it fails, each picture fails to save and the exit code is 1.
    QDir().mkpath(folder);
    app::applyLook(application);

    // Declared before the window manager, so the sample data is deleted only after the manager is
    // gone.
    QTemporaryDir temp;
    ui::WindowManager windows;
    // A frozen clock, so the pictures change only when the windows do.
    core::ClockRandomSource random([] { return uint64_t(20261222); });
    const ui::AppContext context{core::DataDirectory(temp.path() + QStringLiteral("/kovra")), windows,
                                 random};
    context.data.ensureExists();
    // The first line counts the items after it: 3, then three lines.
    write(context.data, QStringLiteral("bygg1.kovra"), " 3 \r\nmatte\r\nengelska glosor\r\nbio\r\n");
    write(context.data, QStringLiteral("bygg2.kovra"), " 2 \r\nhandla\r\nringa mormor\r\n");
    // Five pairs of name and score, ten items in all; the last pair is an unused place with an
    // empty name and 0.
    write(context.data, QStringLiteral("hiscore.kovra"),
          "Anna\r\n 3200 \r\nBo\r\n 1600 \r\nCilla\r\n 800 \r\nDan\r\n 400 \r\n\r\n 0 \r\n");
    // The Swedish letters are single Latin-1 bytes, F6 for ö and E5 for å, not UTF-8.
    write(context.data, QStringLiteral("notes.txt"), "Handla mj\xF6lk\r\nRinga mormor p\xE5 s\xF6ndag\r\n");
    write(context.data, QStringLiteral("glos/filer.kvr"), " 2 \r\nengelska\r\ntyska\r\n");
    // Words and answers sit in two files and pair up by position: hund with dog, katt with cat,
    // häst with horse.
    write(context.data, QStringLiteral("glos/engelska.kovra"), " 3 \r\nhund\r\nkatt\r\nh\xE4st\r\n");
    write(context.data, QStringLiteral("glos/engelska2.kovra"), " 3 \r\ndog\r\ncat\r\nhorse\r\n");
    write(context.data, QStringLiteral("glos/tyska.kovra"), " 1 \r\nhund\r\n");
    write(context.data, QStringLiteral("glos/tyska2.kovra"), " 1 \r\nHund\r\n");
    app::registerAllWindows(context);

    Shooter shooter(folder, windows);
    shooter.shoot(QStringLiteral("start"), [](QWidget *w) { click(w, "cmdpass"); });
    shooter.shoot(QStringLiteral("losenord"));
    shooter.shoot(QStringLiteral("glosor"));
    shooter.shoot(QStringLiteral("glosbygg"), [](QWidget *w) {
        child<QLineEdit>(w, "txtnamn")->setText(QStringLiteral("franska"));
        click(w, "ny");
        const char *pairs[][2] = {{"hund", "chien"}, {"katt", "chat"}, {"bok", "livre"}};
        // Both boxes are filled before add is clicked, once for each pair.
        for (const auto &pair : pairs) {
            child<QLineEdit>(w, "txtglosa")->setText(QString::fromUtf8(pair[0]));
            child<QLineEdit>(w, "txtsvar")->setText(QString::fromUtf8(pair[1]));
            click(w, "add");
        }
    });
    shooter.shoot(QStringLiteral("glostest"), [](QWidget *w) {
        // The row must be chosen before oppna is clicked, and the answer typed before ratta.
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
    shooter.shoot(QStringLiteral("byggare"));
    shooter.shoot(QStringLiteral("rakna"));
    shooter.shoot(QStringLiteral("cigg"), [](QWidget *w) { click(w, "go"); });
    shooter.shoot(QStringLiteral("ypk"), [](QWidget *w) { click(w, "Command1"); });
    return shooter.failed() ? 1 : 0;
}

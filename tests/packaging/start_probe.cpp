// Starts kovra's start window as the program does, on a fresh data folder, and prints what a user
// would see: the window's title, each visible control's text with the font family that the
// system's fonts really gave it, and one of Qt's own dialog texts. tools/package --check runs it
// in a minimal Debian root where only the package's Depends are installed.
#include "app/app.h"
#include "app/desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *box = qobject_cast<const QLineEdit *>(w))
        return box->displayText();
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    app::applyLook(application);
    app::setUpDesktop(application);

    QTemporaryDir temp;
    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{core::DataDirectory(temp.path() + QStringLiteral("/kovra")), windows, random};
    app::registerAllWindows(context);
    QWidget *start = app::launch(context);
    if (!start || !start->isVisible()) {
        print(QStringLiteral("no start window"));
        return 1;
    }
    QCoreApplication::processEvents();
    print(QStringLiteral("window %1: %2").arg(start->objectName(), start->windowTitle()));
    for (const QWidget *w : start->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->objectName().isEmpty()
            || !(qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
                 || qobject_cast<const QLineEdit *>(w)))
            continue;
        print(QStringLiteral("%1: \"%2\" in %3").arg(w->objectName(), shownText(w), QFontInfo(w->font()).family()));
    }
    // From Qt's own Swedish (qt6-translations-l10n), which kovra's own texts do not hold.
    print(QStringLiteral("Qt's file dialog: %1").arg(QCoreApplication::translate("QFileDialog", "&Open")));
    return 0;
}

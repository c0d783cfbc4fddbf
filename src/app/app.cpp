/*
 * Takes the program from a bare QApplication to its event loop, in the order the steps depend on.
 * run() first settles whether this process stays, and only then builds the context that
 * registration and launch() share. launch() deals with the data directory before it opens the
 * start window. The icon is painted in code, so no image file has to be found.
 */
#include "app.h"

#include "desktop.h"
#include "end_signals.h"
#include "single_instance.h"

#include "calc/calc_windows.h"
#include "cards/cards_windows.h"
#include "core/journal.h"
#include "core/leftovers.h"
#include "lists/lists_windows.h"
#include "shell/shell_windows.h"
#include "shell/start_window.h"
#include "text/text_windows.h"
#include "ui/look.h"
#include "vocab/vocab_windows.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

int run(QApplication &application, StartWatcher *watcher)
{
    applyLook(application);
    setUpDesktop(application);
    keepUnsavedTextsAtEnd(application);

    const core::DataDirectory data = core::DataDirectory::standard();
    // Held while the program runs; a second start on the same data hands over and ends here.
    SingleInstance instance(data, watcher);
    // Tests whether there is a code, not its value: a 0 also ends here, before launch() touches
    // the data directory.
    if (const auto exitCode = instance.claimOrEnd())
        return *exitCode;

    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{data, windows, random};
    // launch() asks for its window by name, so the names must be registered first.
    registerAllWindows(context);
    RecentWindow recent(windows, watcher);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &recent, &RecentWindow::raise);
    launch(context);
    return application.exec();
}

void applyLook(QApplication &application)
{
    ui::applyStyle(application);
    QApplication::setWindowIcon(appIcon());
}

QIcon appIcon()
{
    // A black tile with a white "><" between two red bars, as in the title.
    constexpr int kSizes[] = {16, 32, 64};
    constexpr QColor kRed(0xC0, 0, 0);
    QIcon icon;
    for (int size : kSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are given on a 16-unit grid and scaled: at size 32, s is 2 and the upper bar
        // lies at (4, 4), 24 wide and 3 high.
        const qreal s = size / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(0, 0, size, size), 3 * s, 3 * s);
        p.setBrush(kRed);
        p.drawRect(QRectF(2 * s, 2 * s, 12 * s, 1.5 * s));
        p.drawRect(QRectF(2 * s, 12.5 * s, 12 * s, 1.5 * s));
        p.setPen(QPen(Qt::white, 1.6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath chevrons;
        chevrons.moveTo(3 * s, 5 * s);
        chevrons.lineTo(7 * s, 8 * s);
        chevrons.lineTo(3 * s, 11 * s);
        chevrons.moveTo(13 * s, 5 * s);
        chevrons.lineTo(9 * s, 8 * s);
        chevrons.lineTo(13 * s, 11 * s);
        // The brush is still red here, and drawPath would fill the open chevrons with it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevrons);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void registerAllWindows(const ui::AppContext &context)
{
    shell::registerWindows(context);
    vocab::registerWindows(context);
    cards::registerWindows(context);
    text::registerWindows(context);
    lists::registerWindows(context);
    calc::registerWindows(context);
}

QWidget *launch(const ui::AppContext &context)
{
    // Only a directory that already existed can hold a journal; a new or failed one counts as
    // Nothing to replay.
    const auto setup = context.data.ensureExists();
    // A change of several files cut off by a crash is finished or dropped before any window
    // reads the files (and before stray temporaries are cleared: the journal names its own).
    const auto replay = setup == core::DataDirectory::Setup::Existed ? core::replayJournal(context.data)
                                                                     : core::Replay::Nothing;
    // After a failed replay the temporaries stay, as the journal may still need them.
    if (setup != core::DataDirectory::Setup::Failed && replay != core::Replay::Failed)
        core::removeStaleTemporaries(context.data);
    QWidget *shown = context.windows.show(QStringLiteral("start"));
    // Null when the window is missing or of another type; the failure notice is then skipped.
    auto *start = qobject_cast<shell::StartWindow *>(shown);
    if (start && setup == core::DataDirectory::Setup::Failed)
        start->showSetupFailure();
    return shown;
}

} // namespace app

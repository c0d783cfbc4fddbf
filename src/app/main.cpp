#include "app.h"
#include "desktop.h"
#include "end_signals.h"
#include "single_instance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    app::applyLook(application);
    app::setUpDesktop(application);
    app::keepUnsavedTextsAtEnd(application);

    const core::DataDirectory data = core::DataDirectory::standard();
    // Held while the program runs; a second start on the same data hands over and ends here.
    app::SingleInstance instance(data);
    if (const auto exitCode = instance.claimOrEnd())
        return *exitCode;

    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{data, windows, random};
    app::registerAllWindows(context);
    app::RecentWindow recent(windows);
    QObject::connect(&instance, &app::SingleInstance::raiseRequested, &recent, &app::RecentWindow::raise);
    app::launch(context);
    return application.exec();
}

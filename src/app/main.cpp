#include "app.h"
#include "shell/start_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    app::applyLook(application);

    const core::DataDirectory data = core::DataDirectory::standard();
    const auto setup = data.ensureExists();

    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{data, windows, random};
    app::registerAllWindows(context);

    auto *start = static_cast<shell::StartWindow *>(windows.show(QStringLiteral("start")));
    if (setup == core::DataDirectory::Setup::Failed)
        start->showSetupFailure();
    return application.exec();
}

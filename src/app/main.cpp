#include "app.h"
#include "desktop.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    app::applyLook(application);
    app::setUpDesktop(application);

    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{core::DataDirectory::standard(), windows, random};
    app::registerAllWindows(context);
    app::launch(context);
    return application.exec();
}

#include "app.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    app::applyLook(application);

    ui::WindowManager windows;
    core::ClockRandomSource random;
    const ui::AppContext context{core::DataDirectory::standard(), windows, random};
    app::registerAllWindows(context);
    app::launch(context);
    return application.exec();
}

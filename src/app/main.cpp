#include "app.h"
#include "command_line.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // --help and --version need no display, and refused arguments open nothing.
    if (const auto exitCode = app::answerCommandLine(argc, argv))
        return *exitCode;
    QApplication application(argc, argv);
    return app::run(application);
}

// The kovra that the tests of real processes start: the program itself, with a watcher that
// prints what the start does on stdout (its role, the window raised, a message shown) and
// closes a message box by itself.
#include "app/app.h"
#include "app/single_instance.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class PrintingWatcher : public app::StartWatcher
{
public:
    void started(const QString &role) override { print(role); }
    void raised(QWidget &window) override { print(QStringLiteral("activated ") + window.objectName()); }
    void showing(QMessageBox &box) override
    {
        print(QStringLiteral("message ") + box.text());
        QTimer::singleShot(0, &box, &QMessageBox::accept);
    }

private:
    static void print(const QString &line)
    {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    PrintingWatcher watcher;
    return app::run(application, &watcher);
}

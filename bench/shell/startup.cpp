// Start-up to the first shown window: the program's start window against a bare Qt window,
// each as a whole new process, alternated so drift of the machine hits both alike.
//   bench_startup [runs]          measure (default 20 runs of each)
//   bench_startup child bare|kovra  one start-up (used by the measuring run)
#include "app/app.h"
#include "app/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
int child(int argc, char **argv, bool kovra)
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    ui::WindowManager windows;
    core::ClockRandomSource random;
    ui::AppContext context{core::DataDirectory(dir.path() + QStringLiteral("/kovra")), windows, random};
    core::DataDirectory(context.data).ensureExists(); // a first run is not what is measured
    QWidget *shown = nullptr;
    QWidget bare;
    // Constructed for both, so only kovra's lock and socket count against it.
    app::SingleInstance instance(context.data);
    if (kovra) {
        app::applyLook(application);
        if (instance.claim() != app::SingleInstance::Start::First)
            return 1;
        app::registerAllWindows(context);
        shown = app::launch(context);
    } else {
        bare.resize(364, 371);
        bare.show();
        shown = &bare;
    }
    while (!shown->windowHandle() || !shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double runOnce(const QString &program, const QString &mode)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, {QStringLiteral("child"), mode});
    p.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "kovra") == 0);

    QCoreApplication application(argc, argv);
    const int runs = argc >= 2 ? std::max(3, atoi(argv[1])) : 20;
    const QString self = QCoreApplication::applicationFilePath();
    runOnce(self, QStringLiteral("bare")); // warm the file cache
    runOnce(self, QStringLiteral("kovra"));
    std::vector<double> bare, kovra, ratio;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runOnce(self, QStringLiteral("bare")));
        kovra.push_back(runOnce(self, QStringLiteral("kovra")));
        ratio.push_back(kovra.back() / bare.back());
    }
    std::printf("start-up to the first shown window, %d runs each (ms, median)\n", runs);
    std::printf("  bare Qt window   %8.1f\n", median(bare));
    std::printf("  kovra start      %8.1f\n", median(kovra));
    std::printf("  ratio (median of pairs) %.3f\n", median(ratio));
    return 0;
}

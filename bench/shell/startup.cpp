// Start-up to the first shown window: the program's start window against a bare Qt window,
// each as a whole new process, alternated so drift of the machine hits both alike. Given the
// bench_startup of another build, its kovra start is measured in the same turns, so the two
// builds are paired too.
//   bench_startup [runs] [OTHER]          measure (default 20 runs of each)
//   bench_startup child bare|kovra DATA   one start-up on the data folder DATA (used by the
//                                         measuring run); prints when its first window was
//                                         painted (steady clock, ns)
// Two times of each start: from the start of the process until its first window is painted,
// and until the process has ended (which adds taking it down). Every start finds its data
// folder in place, as the program does after its first run: the warm-up start builds it, so
// building it (and its syncs) is not what is measured.
#include "app/app.h"
#include "app/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The steady clock is the same in every process of the machine.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the program's own event loop once its first window is on the screen and painted.
class EndWhenShown : public QObject, public app::StartWatcher
{
public:
    void started(const QString &) override { qApp->installEventFilter(this); }
    void raised(QWidget &) override {}
    void showing(QMessageBox &) override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            qApp->removeEventFilter(this);
            // Queued, so the paint that the exposure brings comes first.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("%lld\n", static_cast<long long>(now()));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

int child(int argc, char **argv, bool kovra, const QString &data)
{
    // The program's own data folder is $XDG_DATA_HOME/kovra.
    qputenv("XDG_DATA_HOME", QFile::encodeName(QFileInfo(data).absolutePath()));
    QApplication application(argc, argv);
    if (kovra) {
        // The whole program up to its event loop, as main() runs it.
        EndWhenShown watcher;
        return app::run(application, &watcher);
    }
    core::DataDirectory(data).ensureExists();
    QWidget bare;
    bare.resize(364, 371);
    EndWhenShown watcher;
    watcher.started(QString());
    bare.show();
    return application.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Times
{
    double painted = 0; // ms from the process's start until its first window was painted
    double ended = 0;   // ms until the process had ended
};

Times runOnce(const QString &program, const QString &mode, const QString &data)
{
    QProcess p;
    const qint64 started = now();
    p.start(program, {QStringLiteral("child"), mode, data});
    p.waitForFinished(-1);
    Times t;
    t.ended = double(now() - started) / 1e6;
    t.painted = double(p.readAllStandardOutput().trimmed().toLongLong() - started) / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || t.painted <= 0)
        std::fprintf(stderr, "%s child %s failed\n", qPrintable(program), qPrintable(mode));
    return t;
}

// Medians of each series and of the ratios pair by pair.
struct Series
{
    std::vector<double> painted, ended;
    void add(const Times &t)
    {
        painted.push_back(t.painted);
        ended.push_back(t.ended);
    }
};

void print(const char *what, const Series &a, const Series &b)
{
    std::vector<double> painted, ended;
    for (size_t i = 0; i < a.painted.size(); ++i) {
        painted.push_back(a.painted[i] / b.painted[i]);
        ended.push_back(a.ended[i] / b.ended[i]);
    }
    std::printf("  %-34s painted %.3f   ended %.3f\n", what, median(painted), median(ended));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "kovra") == 0, QString::fromLocal8Bit(argv[3]));

    QCoreApplication application(argc, argv);
    const int runs = argc >= 2 ? std::max(3, atoi(argv[1])) : 20;
    const QString self = QCoreApplication::applicationFilePath();
    const QString other = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A desktop session's runtime folder is a private tmpfs folder (/run/user/UID), where the
    // handover's socket goes; without one the socket would go beside the lock on the disk.
    std::unique_ptr<QTemporaryDir> runtime;
    if (!app::runtimeFolderProblem(qEnvironmentVariable("XDG_RUNTIME_DIR")).isEmpty()) {
        const QString shm = QStringLiteral("/dev/shm");
        runtime = std::make_unique<QTemporaryDir>((QFileInfo(shm).isDir() ? shm : QDir::tempPath()) +
                                                  QStringLiteral("/bench-runtime-XXXXXX"));
        QFile::setPermissions(runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        std::printf("runtime folder (none in the environment): %s\n", qPrintable(runtime->path()));
    }
    QTemporaryDir dir;
    // One data home each, so the other build never reads what this one made.
    const QString data = dir.filePath(QStringLiteral("self/kovra"));
    const QString otherData = dir.filePath(QStringLiteral("other/kovra"));
    QDir().mkpath(dir.filePath(QStringLiteral("self")));
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    // Warms the file cache and builds the data folders.
    runOnce(self, QStringLiteral("bare"), data);
    runOnce(self, QStringLiteral("kovra"), data);
    if (!other.isEmpty())
        runOnce(other, QStringLiteral("kovra"), otherData);
    Series bare, kovra, otherKovra;
    for (int i = 0; i < runs; ++i) {
        bare.add(runOnce(self, QStringLiteral("bare"), data));
        kovra.add(runOnce(self, QStringLiteral("kovra"), data));
        if (!other.isEmpty())
            otherKovra.add(runOnce(other, QStringLiteral("kovra"), otherData));
    }
    std::printf("start-up, %d runs each (ms, median): first window painted; process ended\n", runs);
    std::printf("  bare Qt window          %8.1f %8.1f\n", median(bare.painted), median(bare.ended));
    std::printf("  kovra start             %8.1f %8.1f\n", median(kovra.painted), median(kovra.ended));
    if (!other.isEmpty())
        std::printf("  the other build's kovra %8.1f %8.1f\n", median(otherKovra.painted), median(otherKovra.ended));
    std::printf("ratios (medians of pairs)\n");
    print("kovra / bare Qt window", kovra, bare);
    if (!other.isEmpty())
        print("kovra / the other build's kovra", kovra, otherKovra);
    return 0;
}

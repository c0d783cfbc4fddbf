// Resident memory with all twelve windows open (no password check) against twelve bare Qt
// windows, each measured in a new process; alternated, medians of several runs.
//   bench_memory [runs]              measure (default 7 runs of each)
//   bench_memory child bare|kovra [FORM,...]  one process: prints its resident set in KiB (only
//                                              the forms named, when given: to see what costs)
#include "app/app.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Measures by starting its own executable again for every sample, so no run inherits memory from
// an earlier one. The child process shows its windows, waits until they are exposed and prints one
// number; the parent reads that number from the child's standard output and keeps one vector per
// kind plus a ratio per pair. Anything else the child printed there would spoil the parse.
const char *const kForms[] = {"start",   "losenord", "glosor",  "glosbygg", "glostest", "spela",
                              "notepad", "skriva",   "byggare", "rakna",    "cigg",     "ypk"};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The prefix is six characters, so a line "VmRSS:   51200 kB" is cut to "51200 kB" after
        // trimming and yields 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void waitExposed(const std::vector<QWidget *> &windows)
{
    for (QWidget *w : windows) {
        // windowHandle() is null until the native window exists, so it is tested before
        // isExposed().
        while (!w->windowHandle() || !w->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents();
}

int child(int argc, char **argv, bool kovra, QStringList forms)
{
    QApplication application(argc, argv);
    app::applyLook(application);
    QTemporaryDir dir;
    ui::WindowManager manager;
    core::ClockRandomSource random;
    const ui::AppContext context{core::DataDirectory(dir.path() + QStringLiteral("/kovra")), manager, random};
    context.data.ensureExists();
    app::registerAllWindows(context);
    std::vector<QWidget *> shown;
    // Owns the bare windows, while shown only borrows pointers. Declared after the application
    // object, so the widgets are destroyed before it.
    std::vector<std::unique_ptr<QWidget>> bare;
    if (forms.isEmpty()) {
        for (const char *form : kForms)
            forms << QString::fromLatin1(form);
    }
    // In bare mode the names only set how many windows are made.
    for (const QString &form : forms) {
        if (kovra) {
            shown.push_back(manager.show(form));
        } else {
            bare.push_back(std::make_unique<QWidget>());
            bare.back()->resize(300, 300);
            bare.back()->show();
            shown.push_back(bare.back().get());
        }
    }
    waitExposed(shown);
    // Read while all the windows are still alive.
    std::printf("%ld\n", residentKiB());
    return 0;
}

long runOnce(const QString &program, const QString &mode)
{
    QProcess p;
    p.start(program, {QStringLiteral("child"), mode});
    // Waits without a time limit, so two children never run at once.
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().toLong();
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    // Takes the upper middle of an even count: with 8 values it is v[4], the fifth smallest.
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    // Handled before the parent's application object is made, because the child constructs its own
    // and Qt allows one per process.
    if (argc >= 3 && qstrcmp(argv[1], "child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "kovra") == 0,
                     argc >= 4 ? QString::fromLatin1(argv[3]).split(u',') : QStringList());

    QCoreApplication application(argc, argv);
    // Fewer than 3 runs are raised to 3, as is text atoi reads as 0.
    const int runs = argc >= 2 ? std::max(3, atoi(argv[1])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<long> bare, kovra;
    std::vector<double> ratio;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runOnce(self, QStringLiteral("bare")));
        kovra.push_back(runOnce(self, QStringLiteral("kovra")));
        // Divides the two samples just taken, so slow drift of the machine largely cancels within
        // a pair.
        ratio.push_back(double(kovra.back()) / double(bare.back()));
    }
    std::printf("resident memory with twelve windows open, %d runs each (KiB, median)\n", runs);
    std::printf("  twelve bare Qt windows  %8ld\n", median(bare));
    std::printf("  kovra's twelve windows  %8ld\n", median(kovra));
    std::printf("  ratio (median of pairs) %.3f\n", median(ratio));
    return 0;
}

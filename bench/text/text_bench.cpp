// Opening and saving large files in the editor, each against its floor in the same run: the
// raw read, decode and setPlainText for opening, the encode and QSaveFile write for saving.
// Each runs five times; at the end the ratios of the medians are printed per size.

#include "core/cp1252.h"
#include "text/file_dialog.h"
#include "text/skriva_window.h"
#include "ui/window_manager.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

class FixedDialog : public text::FileDialog
{
public:
    std::optional<QString> openFileName() override { return path; }
    std::optional<QString> saveFileName() override { return path; }
    QString path;
};

enum Flavour { Windows1252 = 0, Utf8 = 1 };

// Lines of Swedish-looking text of varied length, CR LF, about `megabytes` MB.
QString sampleText(qsizetype megabytes)
{
    static const char16_t *words[] = {u"och",    u"att",    u"är",         u"på",         u"för",
                                      u"hjärta", u"söndag", u"räksmörgås", u"kaffe",      u"tröja",
                                      u"åska",   u"blå",    u"\u00A0",     u"\"citat\",", u"fönster"};
    QString text;
    text.reserve(megabytes * 1024 * 1024 + 200);
    quint32 seed = 12345;
    while (text.size() < megabytes * 1024 * 1024) {
        seed = seed * 1103515245u + 12345u;
        text += QString::fromUtf16(words[(seed >> 16) % std::size(words)]);
        if ((seed >> 8) % 9 == 0) {
            text += QStringLiteral("\r\n");
        } else {
            text += u' ';
        }
    }
    text += QStringLiteral("\r\n");
    return text;
}

QByteArray encodeFlavour(const QString &text, int flavour)
{
    return flavour == Utf8 ? text.toUtf8() : *core::cp1252::encode(text);
}

struct Fixture
{
    Fixture()
    {
        auto dialog = std::make_unique<FixedDialog>();
        paths = dialog.get();
        window = new text::SkrivaWindow(std::move(dialog));
        ui::showNew(window);
        box = window->findChild<QPlainTextEdit *>(QStringLiteral("text"));
        oppna = window->findChild<QPushButton *>(QStringLiteral("oppna"));
        save = window->findChild<QPushButton *>(QStringLiteral("save"));
    }
    ~Fixture() { delete window; }

    // The sample file of that size and flavour, written once.
    QString file(int megabytes, int flavour)
    {
        const QString path = dir.filePath(QStringLiteral("sample-%1-%2.txt").arg(megabytes).arg(flavour));
        if (!QFile::exists(path)) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(encodeFlavour(sampleText(megabytes), flavour));
        }
        return path;
    }

    QTemporaryDir dir;
    FixedDialog *paths;
    text::SkrivaWindow *window;
    QPlainTextEdit *box;
    QPushButton *oppna;
    QPushButton *save;
};

Fixture *fixture;

void clearBox(benchmark::State &state)
{
    state.PauseTiming();
    fixture->box->clear();
    state.ResumeTiming();
}

void openFloor(benchmark::State &state)
{
    const QString path = fixture->file(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        clearBox(state);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const QString decoded =
            state.range(1) == Utf8 ? QString::fromUtf8(bytes) : core::cp1252::decode(bytes);
        fixture->box->setPlainText(decoded);
    }
}

void openWindow(benchmark::State &state)
{
    fixture->paths->path = fixture->file(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        clearBox(state);
        fixture->oppna->click();
    }
    if (fixture->box->document()->isEmpty())
        state.SkipWithError("nothing opened");
}

void saveFloor(benchmark::State &state)
{
    const QString text = sampleText(state.range(0));
    const QString out = fixture->dir.filePath(QStringLiteral("floor.txt"));
    for (auto _ : state) {
        const QByteArray bytes = encodeFlavour(text, int(state.range(1)));
        QSaveFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        if (!f.commit())
            state.SkipWithError("write failed");
    }
}

// For comparison only: the naive save, text taken with toPlainText() (which turns no-break spaces
// into blanks, so the editor cannot use it).
void savePlain(benchmark::State &state)
{
    const QString source = fixture->file(int(state.range(0)), int(state.range(1)));
    fixture->paths->path = source;
    fixture->oppna->click();
    const QString out = fixture->dir.filePath(QStringLiteral("plain.txt"));
    for (auto _ : state) {
        QString text = fixture->box->toPlainText();
        text += u'\n';
        const auto bytes =
            state.range(1) == Utf8 ? text.toUtf8() : core::cp1252::encode(text).value_or(QByteArray());
        QSaveFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        if (!f.commit())
            state.SkipWithError("write failed");
    }
}

void saveWindow(benchmark::State &state)
{
    const QString source = fixture->file(int(state.range(0)), int(state.range(1)));
    const QString copy = fixture->dir.filePath(QStringLiteral("window.txt"));
    QFile::remove(copy);
    QFile::copy(source, copy);
    fixture->paths->path = copy;
    fixture->oppna->click();
    for (auto _ : state)
        fixture->save->click();
    QFile a(source), b(copy);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    if (a.readAll() != b.readAll())
        state.SkipWithError("saved file differs from the opened one");
}

// The console table, then each window operation divided by its floor.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Medians when the runs are repeated.
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %14s %28s\n", "", "window / floor", "window / toPlainText save");
        for (const std::string op : {"open", "save"}) {
            for (const std::string flavour : {"0", "1"}) {
                for (const std::string mb : {"1", "5", "20"}) {
                    const std::string args = "/" + mb + "/" + flavour;
                    const auto floor = times.find(op + "_floor" + args);
                    const auto window = times.find(op + "_window" + args);
                    const auto plain = times.find(op + "_plain" + args);
                    if (floor == times.end() || window == times.end())
                        continue;
                    const std::string what = op + " " + mb + " MB " + (flavour == "0" ? "cp1252" : "UTF-8");
                    std::printf("%-20s %14.2f", what.c_str(), window->second / floor->second);
                    if (plain != times.end())
                        std::printf(" %28.2f", window->second / plain->second);
                    std::printf("\n");
                }
            }
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture f;
    fixture = &f;

    // Floors and window operations alternate per size, so drift hits both alike.
    for (int flavour : {Windows1252, Utf8}) {
        for (int mb : {1, 5, 20}) {
            const auto add = [&](const char *name, void (*fn)(benchmark::State &)) {
                benchmark::RegisterBenchmark(name, fn)
                    ->Args({mb, flavour})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
            };
            add("open_floor", openFloor);
            add("open_window", openWindow);
            add("save_floor", saveFloor);
            add("save_window", saveWindow);
            add("save_plain", savePlain);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}

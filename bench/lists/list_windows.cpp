// The list windows' handlers at full tables against the same handler at an empty table, with
// the data files on tmpfs, driven through the controls as a user would. Each iteration is a
// pair that leaves the table as it found it (add then delete, move there and back).
#include "app/app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString tmpfsFolder()
{
    return QDir(QStringLiteral("/dev/shm")).exists()
               ? QStringLiteral("/dev/shm/kovra-bench-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/kovra-bench-XXXXXX");
}

// A data directory on tmpfs, the windows registered, one window shown.
struct Session
{
    explicit Session(const QString &form, const std::function<void(const core::DataDirectory &)> &fill) :
        temp(tmpfsFolder()), context{core::DataDirectory(temp.path() + QStringLiteral("/kovra")), windows,
                                     random}
    {
        context.data.ensureExists();
        fill(context.data);
        app::registerAllWindows(context);
        window = windows.show(form);
    }
    template <typename T> T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    void click(const char *name) const { child<QAbstractButton>(name)->click(); }

    QTemporaryDir temp;
    ui::WindowManager windows;
    core::ClockRandomSource random;
    ui::AppContext context;
    QWidget *window = nullptr;
};

QByteArray listFile(int entries)
{
    QByteArray bytes = ' ' + QByteArray::number(entries) + " \r\n";
    for (int i = 0; i < entries; ++i)
        bytes += "post nummer " + QByteArray::number(i) + "\r\n";
    return bytes;
}

void write(const core::DataDirectory &data, const QString &name, const QByteArray &bytes)
{
    QFile f(data.file(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// byggare: add an entry to "Skola:", then delete it. Full: 98 entries before the add.
void BM_ByggareAddDelete(benchmark::State &state)
{
    const int entries = int(state.range(0));
    Session s(QStringLiteral("byggare"), [&](const core::DataDirectory &d) {
        write(d, QStringLiteral("bygg1.kovra"), listFile(entries));
        write(d, QStringLiteral("bygg2.kovra"), listFile(entries));
    });
    auto *box = s.child<QLineEdit>("txtsak");
    auto *list = s.child<QListWidget>("lstbygg");
    for (auto _ : state) {
        box->setText(QStringLiteral("ny post"));
        s.click("cmdadd");
        list->setCurrentRow(list->count() - 1);
        s.click("cmddel");
    }
    if (list->count() != entries)
        state.SkipWithError("the table did not come back to its size");
}

// byggare: move the last "Skola:" entry to "Annat:" and back. Full: 98 entries on each side.
void BM_ByggareMoveBack(benchmark::State &state)
{
    const int entries = int(state.range(0));
    Session s(QStringLiteral("byggare"), [&](const core::DataDirectory &d) {
        write(d, QStringLiteral("bygg1.kovra"), listFile(std::max(entries, 1)));
        write(d, QStringLiteral("bygg2.kovra"), listFile(entries));
    });
    auto *skola = s.child<QListWidget>("lstbygg");
    auto *annat = s.child<QListWidget>("lstbygg2");
    for (auto _ : state) {
        skola->setCurrentRow(skola->count() - 1);
        s.click("cmdmove");
        annat->setCurrentRow(annat->count() - 1);
        s.click("cmdmove2");
    }
}

QByteArray wordFile(int words, const char *stem)
{
    QByteArray bytes = ' ' + QByteArray::number(words) + " \r\n";
    for (int i = 0; i < words; ++i)
        bytes += stem + QByteArray::number(i) + "\r\n";
    return bytes;
}

void writeList(const core::DataDirectory &d, int words)
{
    write(d, QStringLiteral("glos/filer.kvr"), " 1 \r\nlista\r\n");
    write(d, QStringLiteral("glos/lista.kovra"), wordFile(words, "ord "));
    write(d, QStringLiteral("glos/lista2.kovra"), wordFile(words, "svar "));
}

// glosbygg: "spara" of a list of 100 words against an empty list.
void BM_GlosbyggSave(benchmark::State &state)
{
    const int words = int(state.range(0));
    Session s(QStringLiteral("glosbygg"), [](const core::DataDirectory &) {});
    s.child<QLineEdit>("txtnamn")->setText(QStringLiteral("lista"));
    s.click("ny");
    for (int i = 0; i < words; ++i) {
        s.child<QLineEdit>("txtglosa")->setText(QStringLiteral("ord %1").arg(i));
        s.child<QLineEdit>("txtsvar")->setText(QStringLiteral("svar %1").arg(i));
        s.click("add");
    }
    s.click("spara"); // the first save also registers the name
    for (auto _ : state)
        s.click("spara");
}

// glostest: a wrong answer (the word comes back) in a list of 100 words against one word.
void BM_GlostestAnswer(benchmark::State &state)
{
    const int words = int(state.range(0));
    Session s(QStringLiteral("glostest"), [&](const core::DataDirectory &d) { writeList(d, words); });
    s.child<QListWidget>("listfiler")->setCurrentRow(0);
    s.click("oppna");
    auto *box = s.child<QLineEdit>("txtsvar");
    for (auto _ : state) {
        box->setText(QStringLiteral("inget svar"));
        s.click("ratta");
    }
}

// glostest: open a list of 100 words (and go back to the choice) against an empty list.
void BM_GlostestOpen(benchmark::State &state)
{
    const int words = int(state.range(0));
    Session s(QStringLiteral("glostest"), [&](const core::DataDirectory &d) { writeList(d, words); });
    auto *names = s.child<QListWidget>("listfiler");
    for (auto _ : state) {
        names->setCurrentRow(0);
        s.click("oppna");
        s.click("avbryt");
    }
}

// spela: deal a card with 51 cards already in the list against a fresh deck.
void BM_SpelaDeal(benchmark::State &state)
{
    const int dealt = int(state.range(0));
    Session s(QStringLiteral("spela"), [](const core::DataDirectory &) {});
    for (auto _ : state) {
        state.PauseTiming();
        s.click("blanda");
        s.child<QListWidget>("List1")->clear();
        for (int i = 0; i < dealt; ++i)
            s.click("dra");
        state.ResumeTiming();
        s.click("dra");
    }
}

} // namespace

BENCHMARK(BM_GlosbyggSave)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlostestAnswer)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlostestOpen)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpelaDeal)->Arg(0)->Arg(51)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByggareAddDelete)->Arg(0)->Arg(98)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByggareMoveBack)->Arg(0)->Arg(98)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::applyLook(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The password check (read the file, parse the line, verify) against the bare verify call.
#include "core/cp1252.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sodium.h>

namespace {
// Prepares one stored password that both benchmarks share. The scrambled text goes to a file
// through the store, then the hash is read back from that file, so the bare verify and the full
// check work on the same hash and password.
struct Fixture
{
    Fixture()
    {
        path = dir.filePath(QStringLiteral("paf.kovra"));
        scrambled = *shell::scramble(QStringLiteral("smörgås"));
        shell::storePassword(path, scrambled);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        hash = f.readAll().mid(1).chopped(3); // the quoted line without quotes and CR LF
        bytes = *core::cp1252::encode(scrambled);
    }
    // Removes the directory when destroyed, so the file lasts as long as the fixture.
    QTemporaryDir dir;
    QString path;
    QString scrambled;
    QByteArray hash;
    QByteArray bytes;
};

Fixture &fixture()
{
    // Built at the first call and kept until exit.
    static Fixture f;
    return f;
}

void BM_Verify(benchmark::State &state)
{
    // Fetched before the loop, which keeps the costly set-up out of the timing.
    auto &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crypto_pwhash_str_verify(f.hash.constData(), f.bytes.constData(), f.bytes.size()));
}

void BM_CheckPassword(benchmark::State &state)
{
    auto &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::checkPassword(f.path, f.scrambled));
}
} // namespace

BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();

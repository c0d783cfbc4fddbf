// The editor's Windows-1252 encoding of a 20 MB text (line breaks mapped in the same pass, the
// codes from the code page's own table) against Qt's encoder alone on the runs between line
// breaks. Prints Qt's time as a ratio of the editor's.

#include "core/cp1252.h"
#include "text/text_file.h"

#include <QStringEncoder>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Lines of Swedish-looking text with a few characters Windows-1252 holds away from Latin-1.
QString sampleText()
{
    static const char16_t *words[] = {u"och",   u"att",   u"är",     u"hjärta", u"räksmörgås", u"kaffe",
                                      u"tröja", u"åska",  u"\u00A0", u"“citat”", u"fönster",   u"€"};
    QString text;
    quint32 seed = 12345;
    while (text.size() < 20 * 1024 * 1024) {
        seed = seed * 1103515245u + 12345u;
        text += QString::fromUtf16(words[(seed >> 16) % std::size(words)]);
        text += (seed >> 8) % 9 == 0 ? u'\n' : u' ';
    }
    return text;
}

const QString &text()
{
    static const QString t = sampleText();
    return t;
}

void editor(benchmark::State &state)
{
    const text::TextFormat format;
    for (auto _ : state)
        benchmark::DoNotOptimize(text::encodeText(text(), format));
}

void qtOnRuns(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes(3 * text().size(), Qt::Uninitialized);
        QStringEncoder encoder(core::cp1252::kName, QStringConverter::Flag::Stateless);
        char *dst = bytes.data();
        qsizetype run = 0;
        for (qsizetype at = 0; at <= text().size(); ++at) {
            if (at == text().size() || text()[at] == u'\n') {
                dst = encoder.appendToBuffer(dst, QStringView(text()).sliced(run, at - run));
                *dst++ = '\r';
                *dst++ = '\n';
                run = at + 1;
            }
        }
        bytes.truncate(dst - bytes.data());
        benchmark::DoNotOptimize(bytes);
    }
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.aggregate_name == "median")
                (run.run_name.function_name == "editor" ? m_editor : m_qt) = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_editor > 0)
            std::printf("\nQt's encoder on the runs / the editor's encoding: %.2f\n", m_qt / m_editor);
    }

private:
    double m_editor = 0;
    double m_qt = 0;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Each runs seven times; the ratio is that of the medians.
    for (auto *b : {benchmark::RegisterBenchmark("editor", editor),
                    benchmark::RegisterBenchmark("qt_on_runs", qtOnRuns)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

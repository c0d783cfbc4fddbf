// Opening and saving big files in the editor, each against its floor measured in the same run:
//
// - open: the plain path, QFile::readAll, QStringDecoder, setPlainText and the first paint,
//   against the editor's "öppna" until the whole text is in and editable; beside it when the
//   first screen of text was painted and the longest time the event loop did not run (the
//   longest gap between the ticks of a 1 ms precise timer);
// - save: QStringEncoder and a QSaveFile write of the same text against the editor's "spara"
//   until it has ended, with its longest gap; beside it the same floor with the data synced
//   before the rename, as every save of kovra does; and what one QTextDocument::toRawText of the
//   opened text costs on the event thread, which the save's longest gap is to be measured against,
//   and the save's worker alone (encode, write and syncs) on that text taken out beforehand;
// - the editor's own part of an open (its load worker: read, checks, decode, long-word scan)
//   against a bare QStringDecoder decode of the same bytes in memory;
// - the peak resident memory of one 20 MB open, floor and editor each in a fresh process.
//
// Sizes 1, 5, 20 and 50 MB (and 100 MB when the largest asked for is 100 or more), Windows-1252
// and UTF-8; each measured `runs` times (median).
// Usage: bench_text [runs] [largest MB] [save]; with "save" each size is opened once and only
// the saves are measured.

#include "core/cp1252.h"
#include "text/background_text.h"
#include "text/file_dialog.h"
#include "text/skriva_window.h"
#include "text/text_file.h"
#include "ui/window_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

class FixedDialog : public text::FileDialog
{
public:
    std::optional<QString> openFileName() override { return path; }
    std::optional<QString> saveFileName() override { return path; }
    QString path;
};

enum Flavour { Windows1252 = 0, Utf8 = 1 };
const char *flavourName(int flavour)
{
    return flavour == Utf8 ? "UTF-8" : "cp1252";
}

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
        text += (seed >> 8) % 9 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    text += QStringLiteral("\r\n");
    return text;
}

QByteArray encodeFlavour(const QString &text, int flavour)
{
    return flavour == Utf8 ? text.toUtf8() : *core::cp1252::encode(text);
}

QStringDecoder decoderFor(int flavour)
{
    return flavour == Utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("windows-1252");
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The process's peak resident memory (VmHWM; getrusage's keeps the parent's across exec).
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The longest time between two ticks of a 1 ms precise timer, from start() on.
class GapMeter
{
public:
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return ms(m_longest);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// When the box's viewport has finished its first paint with some text in the box.
class FirstPaint : public QObject
{
public:
    FirstPaint(QPlainTextEdit *box, const QElapsedTimer &clock) : m_box(box), m_clock(clock)
    {
        box->viewport()->installEventFilter(this);
    }
    double at() const { return ms(m_at); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_at < 0 && !m_box->document()->isEmpty()) {
            // Runs once the paint event has been handled.
            QMetaObject::invokeMethod(
                this, [this] { m_at = m_clock.nsecsElapsed(); }, Qt::QueuedConnection);
            m_at = 0;
        }
        return false;
    }

private:
    QPlainTextEdit *m_box;
    const QElapsedTimer &m_clock;
    qint64 m_at = -1;
};

struct Editor
{
    Editor()
    {
        auto d = std::make_unique<FixedDialog>();
        dialog = d.get();
        window = new text::SkrivaWindow(std::move(d));
        ui::showNew(window);
        box = window->findChild<QPlainTextEdit *>(QStringLiteral("text"));
        oppna = window->findChild<QPushButton *>(QStringLiteral("oppna"));
        spara = window->findChild<QPushButton *>(QStringLiteral("save"));
        ny = window->findChild<QPushButton *>(QStringLiteral("Command1"));
        QCoreApplication::processEvents();
    }
    ~Editor() { delete window; }

    // Runs the event loop until the load or save that `press` starts has ended.
    void run(QPushButton *press)
    {
        QEventLoop loop;
        QObject::connect(window, &text::SkrivaWindow::loadOrSaveEnded, &loop, &QEventLoop::quit);
        press->click();
        if (window->isLoadingOrSaving())
            loop.exec();
    }
    void clear()
    {
        ny->click();
        box->setPlainText(QString());
        QCoreApplication::processEvents();
    }

    FixedDialog *dialog;
    text::SkrivaWindow *window;
    QPlainTextEdit *box;
    QPushButton *oppna, *spara, *ny;
};

struct OpenSample
{
    double total, firstScreen, longestGap;
};

double openFloor(Editor &e, const QString &path, int flavour)
{
    e.clear();
    QElapsedTimer clock;
    clock.start();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    QStringDecoder decode = decoderFor(flavour);
    const QString text = decode(bytes);
    e.box->setPlainText(text);
    e.box->viewport()->repaint();
    return ms(clock.nsecsElapsed());
}

OpenSample openEditor(Editor &e, const QString &path)
{
    e.clear();
    e.dialog->path = path;
    GapMeter gaps;
    QElapsedTimer clock;
    FirstPaint paint(e.box, clock);
    clock.start();
    gaps.start();
    e.run(e.oppna);
    const double total = ms(clock.nsecsElapsed());
    const double gap = gaps.stop();
    QCoreApplication::processEvents();
    if (e.box->document()->isEmpty())
        std::fprintf(stderr, "nothing opened: %s\n", qPrintable(path));
    return {total, paint.at(), gap};
}

// With `sync` the data is put on disk before the rename, as the editor's save does.
double saveFloor(const QString &text, int flavour, const QString &out, bool sync)
{
    QElapsedTimer clock;
    clock.start();
    QStringEncoder utf8(QStringEncoder::Utf8);
    const QByteArray bytes = flavour == Utf8 ? QByteArray(utf8(text)) : *core::cp1252::encode(text);
    QSaveFile f(out);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    if (sync && f.flush())
        ::fdatasync(f.handle());
    f.commit();
    return ms(clock.nsecsElapsed());
}

double rawText(Editor &e, QString &text)
{
    QElapsedTimer clock;
    clock.start();
    text = e.box->document()->toRawText();
    const double t = ms(clock.nsecsElapsed());
    if (text.isEmpty())
        std::fprintf(stderr, "no text in the box\n");
    return t;
}

// The save's worker on a text already out of the box, as the editor's save hands it on.
double saveWorker(QString text, int flavour, const QString &out)
{
    text::TextFormat format;
    format.encoding = flavour == Utf8 ? text::Encoding::Utf8 : text::Encoding::Windows1252;
    QElapsedTimer clock;
    clock.start();
    text::BackgroundSave save(out, std::move(text), format);
    save.wait();
    const double t = ms(clock.nsecsElapsed());
    QCoreApplication::processEvents(); // its done()
    if (!save.result())
        std::fprintf(stderr, "the worker's save failed\n");
    return t;
}

OpenSample saveEditor(Editor &e)
{
    GapMeter gaps;
    QElapsedTimer clock;
    clock.start();
    gaps.start();
    e.run(e.spara);
    return {ms(clock.nsecsElapsed()), 0, gaps.stop()};
}

// The editor's load worker alone, its pieces taken as soon as they come.
double ownPart(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    text::BackgroundLoad load(path);
    qsizetype chars = 0;
    while (!load.allTaken()) {
        if (auto piece = load.takePiece())
            chars += piece->size();
        else
            QThread::yieldCurrentThread();
    }
    if (load.status() != text::LoadResult::Status::Loaded || chars == 0)
        std::fprintf(stderr, "not loaded: %s\n", qPrintable(path));
    return ms(clock.nsecsElapsed());
}

double bareDecode(const QByteArray &bytes, int flavour)
{
    QElapsedTimer clock;
    clock.start();
    QStringDecoder decode = decoderFor(flavour);
    const QString text = decode(bytes);
    const double t = ms(clock.nsecsElapsed());
    if (text.isEmpty())
        std::fprintf(stderr, "nothing decoded\n");
    return t;
}

// One open in this process, for its peak memory: "floor" or "editor".
int peakChild(const QString &how, const QString &path, int flavour)
{
    Editor e;
    const qint64 before = peakResidentKiB();
    if (how == u"floor")
        openFloor(e, path, flavour);
    else
        openEditor(e, path);
    std::printf("%lld %lld\n", before, peakResidentKiB());
    return 0;
}

qint64 peakOf(const QString &how, const QString &path, int flavour)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), how, path, QString::number(flavour)});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return fields.size() == 2 ? fields[1].toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--peak")
        return peakChild(args[2], args[3], args[4].toInt());
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const int largest = args.size() > 2 ? args[2].toInt() : 50;
    const bool savesOnly = args.size() > 3 && args[3] == u"save";

    QTemporaryDir dir;
    Editor e;
    std::printf("platform %s, median of %d runs; times in ms\n", qPrintable(QGuiApplication::platformName()),
                runs);
    std::printf("%-14s | %9s %9s %6s | %8s %6s %6s | %9s %9s %6s %6s %6s %6s %6s | %7s %7s %6s\n", "", "open floor",
                "editor", "ratio", "1st scr", "ratio", "gap", "save floor", "editor", "ratio", "+sync", "gap", "toRaw",
                "worker",
                "decode", "own", "ratio");
    for (int flavour : {Windows1252, Utf8}) {
        for (int mb : {1, 5, 20, 50, 100}) {
            if (mb > largest)
                continue;
            const QString text = sampleText(mb);
            const QByteArray bytes = encodeFlavour(text, flavour);
            const QString path = dir.filePath(QStringLiteral("sample-%1-%2.txt").arg(mb).arg(flavour));
            {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
            }
            const QString floorOut = dir.filePath(QStringLiteral("floor.txt"));
            std::vector<double> oF, oT, oS, oG, sF, sY, sT, sG, sR, sW, dF, dT;
            for (int r = 0; r < runs; ++r) {
                // Floors and the editor alternate, so drift hits both alike.
                if (!savesOnly || r == 0) {
                    oF.push_back(openFloor(e, path, flavour));
                    const OpenSample o = openEditor(e, path);
                    oT.push_back(o.total);
                    oS.push_back(o.firstScreen);
                    oG.push_back(o.longestGap);
                }
                sF.push_back(saveFloor(text, flavour, floorOut, false));
                sY.push_back(saveFloor(text, flavour, floorOut, true));
                const OpenSample s = saveEditor(e);
                sT.push_back(s.total);
                sG.push_back(s.longestGap);
                QString taken;
                sR.push_back(rawText(e, taken));
                sW.push_back(saveWorker(std::move(taken), flavour, floorOut));
                if (!savesOnly) {
                    dF.push_back(bareDecode(bytes, flavour));
                    dT.push_back(ownPart(path));
                }
            }
            QFile saved(path);
            saved.open(QIODevice::ReadOnly);
            if (saved.readAll() != bytes)
                std::fprintf(stderr, "the saved file differs from the opened one\n");
            const double of = median(oF), ot = median(oT), os = median(oS), sf = median(sF), st = median(sT);
            const double df = savesOnly ? 0 : median(dF), dt = savesOnly ? 0 : median(dT);
            const double sy = median(sY);
            std::printf("%3d MB %-7s | %9.1f %9.1f %5.2fx | %8.1f %5.2fx %6.1f | %9.1f %9.1f %5.2fx %5.2fx %6.1f %6.1f %6.1f | ",
                        mb, flavourName(flavour), of, ot, ot / of, os, os / of,
                        *std::max_element(oG.begin(), oG.end()), sf, st, st / sf, st / sy,
                        *std::max_element(sG.begin(), sG.end()), median(sR), median(sW));
            // The saves alone measure no decode.
            if (savesOnly)
                std::printf("%7s %7s %6s\n", "-", "-", "-");
            else
                std::printf("%7.1f %7.1f %5.2fx\n", df, dt, dt / df);
            std::fflush(stdout);
        }
    }
    // Peak memory of one 20 MB open, each in a fresh process.
    if (largest >= 20 && !savesOnly) {
        const QString path = dir.filePath(QStringLiteral("sample-20-0.txt"));
        const qint64 floorPeak = peakOf(QStringLiteral("floor"), path, Windows1252);
        const qint64 editorPeak = peakOf(QStringLiteral("editor"), path, Windows1252);
        std::printf("peak resident, 20 MB cp1252 open: floor %.1f MiB, editor %.1f MiB, %.2fx\n",
                    double(floorPeak) / 1024, double(editorPeak) / 1024, double(editorPeak) / double(floorPeak));
    }
    return 0;
}

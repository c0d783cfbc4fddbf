// A study prototype, never part of the program: opens one file either in the prototype store and
// view ("store") or the way Qt's box takes it ("floor": QFile::readAll, QStringDecoder,
// setPlainText), in the editor's font, wrap mode and colours.
//
// study_viewer store|floor FILE [utf8] [report]
// study_viewer make FILE MB writes a sample file.
// With "report" it goes to the end by itself once the whole text is in, prints
// "first_ms end_ms max_gap_ms peak_kib" and quits; otherwise it stays open for the X harness.

#include "core/cp1252.h"
#include "line_store.h"
#include "line_view.h"
#include "ui/look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

long peakKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void editorLook(QWidget *box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    ui::setFont(box, u"Tahoma", 9);
    box->resize(1000, 700);
}

struct Clock
{
    QElapsedTimer since;
    qint64 lastTick = 0;
    qint64 maxGap = 0;
    double firstMs = -1;
    double endMs = -1;
    double ms() const { return since.nsecsElapsed() / 1e6; }
};

// Paints of the floor's box: the first one after the text is in, then the one after the end.
class PaintWatch : public QObject
{
public:
    std::function<void()> onPaint;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && onPaint)
            QTimer::singleShot(0, this, [this] { if (onPaint) onPaint(); });
        return false;
    }
};

} // namespace

// Lines of Swedish-looking text of varied length, CR LF, about `megabytes` MB in Windows-1252,
// then blank lines, so the last screen of the file is empty (the X harness looks for that).
bool makeSample(const QString &path, qsizetype megabytes)
{
    static const char *words[] = {"och", "att", "\xe4r", "p\xe5", "f\xf6r", "hj\xe4rta", "s\xf6ndag",
                                  "r\xe4ksm\xf6rg\xe5s", "kaffe", "tr\xf6ja", "\xe5ska", "bl\xe5",
                                  "\"citat\",", "f\xf6nster"};
    QByteArray bytes;
    bytes.reserve(megabytes * 1024 * 1024 + 1000);
    quint32 seed = 12345;
    while (bytes.size() < megabytes * 1024 * 1024) {
        seed = seed * 1103515245u + 12345u;
        bytes += words[(seed >> 16) % std::size(words)];
        bytes += (seed >> 8) % 9 == 0 ? "\r\n" : " ";
    }
    bytes += "\r\n";
    for (int i = 0; i < 300; ++i)
        bytes += "\r\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "make") == 0)
        return makeSample(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3])) ? 0 : 1;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: study_viewer store|floor FILE [utf8] [report]\n");
        return 2;
    }
    const bool floorMode = args[1] == QLatin1String("floor");
    const QString path = args[2];
    const bool utf8 = args.contains(QStringLiteral("utf8"));
    const bool report = args.contains(QStringLiteral("report"));

    Clock clock;
    clock.since.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.since.nsecsElapsed();
        clock.maxGap = std::max(clock.maxGap, now - clock.lastTick);
        clock.lastTick = now;
    });
    auto finish = [&] {
        if (!report)
            return;
        std::printf("%.1f %.1f %.1f %ld\n", clock.firstMs, clock.endMs, clock.maxGap / 1e6, peakKib());
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    };

    std::unique_ptr<study::LineStore> store;
    std::unique_ptr<QWidget> window;
    PaintWatch watch;
    if (floorMode) {
        auto *box = new QPlainTextEdit;
        window.reset(box);
        editorLook(box);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->show();
        QTimer::singleShot(0, box, [&, box] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = file.readAll();
            QStringDecoder decoder(QStringDecoder::Utf8);
            box->setPlainText(utf8 ? QString(decoder(bytes)) : core::cp1252::decode(bytes));
            box->viewport()->installEventFilter(&watch);
            int stage = 0;
            watch.onPaint = [&, box, stage]() mutable {
                if (stage == 0) {
                    clock.firstMs = clock.ms();
                    stage = 1;
                    if (report) {
                        box->moveCursor(QTextCursor::End);
                        box->ensureCursorVisible();
                    }
                } else if (stage == 1 && box->verticalScrollBar()->value() == box->verticalScrollBar()->maximum()) {
                    clock.endMs = clock.ms();
                    stage = 2;
                    watch.onPaint = nullptr;
                    finish();
                }
            };
        });
    } else {
        store = std::make_unique<study::LineStore>(path, utf8 ? study::LineStore::Encoding::Utf8
                                                              : study::LineStore::Encoding::Windows1252);
        auto *view = new study::LineView(store.get());
        window.reset(view);
        editorLook(view);
        bool jumped = false;
        view->painted = [&, view](bool firstShown, bool lastShown) {
            if (clock.firstMs < 0 && firstShown)
                clock.firstMs = clock.ms();
            if (jumped && lastShown && clock.endMs < 0) {
                clock.endMs = clock.ms();
                finish();
            }
        };
        QObject::connect(store.get(), &study::LineStore::finished, view, [&, view] {
            if (report) {
                jumped = true;
                view->scrollToEnd();
            }
        });
        view->show();
    }
    ticker.start();
    clock.lastTick = clock.since.nsecsElapsed();
    const int rc = app.exec();
    window.reset();
    return rc;
}

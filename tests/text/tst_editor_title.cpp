#include "scripted_file_dialog.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "ui/window_manager.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// On a real X server (the desktop tier): the editor's title, as the window manager and the task
// bar read it from the window (_NET_WM_NAME), names the open file.
namespace {

// The window's name as X holds it, or what went wrong.
QString nameOnX(const QWidget *window)
{
    QProcess xprop;
    // Without a UTF-8 locale (a minimal system) xprop writes each byte past ASCII as \ooo.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
                 QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished() || xprop.exitCode() != 0)
        return QStringLiteral("xprop failed: ") + QString::fromLocal8Bit(xprop.readAllStandardError());
    // _NET_WM_NAME = "stor.txt – skriva", bytes that it holds for unprintable as \ooo
    const QByteArray line = xprop.readAllStandardOutput().trimmed();
    const qsizetype first = line.indexOf('"');
    if (first < 0 || !line.endsWith('"'))
        return QString::fromUtf8(line);
    const QByteArray quoted = line.mid(first + 1).chopped(1);
    QByteArray bytes;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 3 < quoted.size() && QByteArray("01234567").contains(quoted[i + 1])) {
            bytes += char(quoted.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            bytes += quoted[i];
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

class TestEditorTitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(qgetenv("DISPLAY").size() > 0, "runs on an X server"); }

    void titleOnTheDesktop()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("stor.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc\r\n");
        file.close();
        auto scripted = std::make_unique<ScriptedFileDialog>();
        ScriptedFileDialog *dialog = scripted.get();
        auto *window = new text::SkrivaWindow(std::move(scripted));
        const std::unique_ptr<QWidget> owner(window);
        ui::showNew(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(nameOnX(window), QStringLiteral("skriva"));

        dialog->openAnswers << file.fileName();
        control<QPushButton>(window, "oppna")->click();
        QTRY_COMPARE(nameOnX(window), QStringLiteral("stor.txt \u2013 skriva"));

        control<QPushButton>(window, "Command1")->click();
        QTRY_COMPARE(nameOnX(window), QStringLiteral("skriva"));
    }
};

QTEST_MAIN(TestEditorTitle)
#include "tst_editor_title.moc"

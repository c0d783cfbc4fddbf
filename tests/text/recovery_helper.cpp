// A second process for the recovery tests: opens the notes or the editor on a data folder,
// types, and then:
//   copy  lets the copy be written (the test kills it once the copy is there);
//   wait  waits for a signal;
//   save  starts a save ("spara") and waits for a signal;
//   held  starts an editor save held before its first piece; a line on stdin lets it go on.
// Prints "ready" when it has done so, and "ending" once the end from outside begins.
//   recovery_helper DATA notepad|skriva FILE|- TEXT copy|wait|save|held
#include "app/end_signals.h"
#include "held_workers.h"
#include "scripted_file_dialog.h"
#include "scripted_recovery.h"
#include "test_app.h"
#include "text/notepad_window.h"
#include "text/skriva_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {
void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 6)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    app::keepUnsavedTextsAtEnd(application, [] { say("ending"); });

    const core::DataDirectory data(args[1]);
    ui::WindowManager windows;
    ScriptedRandom random;
    const ui::AppContext context{data, windows, random};
    ScriptedRecovery recovery(data.recoveryFolder());
    QWidget *window;
    text::SkrivaWindow *editor = nullptr;
    const auto workers = std::make_shared<HeldWorkers>();
    if (args[2] == QLatin1String("notepad")) {
        window = new text::NotepadWindow(context, recovery.take());
    } else {
        auto dialog = std::make_unique<ScriptedFileDialog>();
        dialog->openAnswers << args[3];
        window = editor = new text::SkrivaWindow(std::move(dialog), data.root(), recovery.take(), {workers});
    }
    ui::showNew(window);
    if (editor && args[3] != QLatin1String("-")) {
        window->findChild<QPushButton *>(QStringLiteral("oppna"))->click();
        if (!QTest::qWaitFor([editor] { return !editor->isLoadingOrSaving(); }, 300000))
            return 3;
    }

    auto *box = window->findChild<QPlainTextEdit *>(QStringLiteral("text"));
    box->moveCursor(QTextCursor::End);
    for (QChar c : args[4]) {
        if (c == u'\n')
            QTest::keyClick(box, Qt::Key_Return);
        else
            typeText(box, QString(c));
    }
    const QString mode = args[5];
    auto *save = window->findChild<QPushButton *>(editor ? QStringLiteral("save") : QStringLiteral("spara"));
    if (mode == QLatin1String("copy")) {
        recovery.delay->elapse();
    } else if (mode == QLatin1String("held")) {
        if (!editor)
            return 2;
        workers->holdSavesAt(0);
        save->click();
        if (!QTest::qWaitFor([&workers] { return workers->held() == 1; }))
            return 3;
        // The event thread may be waiting for the save by then.
        std::thread([workers] {
            std::string line;
            std::getline(std::cin, line);
            workers->release();
        }).detach();
    } else if (mode == QLatin1String("save")) {
        // The notes save on the event thread: the signal comes while it writes, or just before.
        if (editor)
            save->click();
        else
            QTimer::singleShot(0, save, &QPushButton::click);
    }
    say("ready");
    // Never outlives a test that went away.
    QTimer::singleShot(60000, &application, &QCoreApplication::quit);
    return application.exec();
}

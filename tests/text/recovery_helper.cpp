// A second process for the recovery tests: opens the notes or the editor on a data folder,
// types, and then either lets the copy be written (the test kills it once the copy is there) or
// waits for a signal. Prints "ready" when it has done so.
//   recovery_helper DATA notepad|skriva FILE|- TEXT copy|wait
#include "app/end_signals.h"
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

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 6)
        return 2;
    QStandardPaths::setTestModeEnabled(true);
    app::keepUnsavedTextsAtEnd(application);

    const core::DataDirectory data(args[1]);
    ui::WindowManager windows;
    ScriptedRandom random;
    const ui::AppContext context{data, windows, random};
    ScriptedRecovery recovery(data.recoveryFolder());
    QWidget *window;
    if (args[2] == QLatin1String("notepad")) {
        window = new text::NotepadWindow(context, recovery.take());
    } else {
        auto dialog = std::make_unique<ScriptedFileDialog>();
        dialog->openAnswers << args[3];
        window = new text::SkrivaWindow(std::move(dialog), data.root(), recovery.take());
    }
    ui::showNew(window);
    if (args[3] != QLatin1String("-")) {
        window->findChild<QPushButton *>(QStringLiteral("oppna"))->click();
        auto *editor = static_cast<text::SkrivaWindow *>(window);
        if (!QTest::qWaitFor([editor] { return !editor->isLoadingOrSaving(); }, 30000))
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
    if (args[5] == QLatin1String("copy"))
        recovery.delay->elapse();
    std::puts("ready");
    std::fflush(stdout);
    // Never outlives a test that went away.
    QTimer::singleShot(60000, &application, &QCoreApplication::quit);
    return application.exec();
}

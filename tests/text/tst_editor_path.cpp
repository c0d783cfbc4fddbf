#include "scripted_file_dialog.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "ui/text_fit.h"
#include "ui/window_manager.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The editor's name label keeps the whole path as its text, and shows it on one line with the
// folders elided, so the file's name shows; the whole path is its tooltip and accessible name.
class TestEditorPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathShownWithItsName_data()
    {
        QTest::addColumn<QString>("folders"); // under the data folder's text/
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wholeName");
        QTest::addRow("deep folders") << "brev/till/mormor/och/morfar/i/stugan"
                                      << "julbrev 2026.txt" << true;
        // Wider than the label itself: its start and its end show.
        QTest::addRow("a long name") << "brev"
                                     << "ett mycket långt namn på ett brev till mormor.txt" << false;
    }
    void pathShownWithItsName()
    {
        QFETCH(QString, folders);
        QFETCH(QString, name);
        QFETCH(bool, wholeName);
        TestApp app;
        QDir text(app.data.textFolder());
        QVERIFY(text.mkpath(folders.isEmpty() ? QStringLiteral(".") : folders));
        const QString relative = folders.isEmpty() ? name : folders + u'/' + name;
        const QString path = QDir::toNativeSeparators(text.absoluteFilePath(relative));
        app.write(QStringLiteral("text/") + relative, "hej\r\n");

        auto scripted = std::make_unique<ScriptedFileDialog>();
        scripted->openAnswers << path;
        QPointer<text::SkrivaWindow> window = new text::SkrivaWindow(std::move(scripted));
        ui::showNew(window);
        auto *label = window->findChild<QLabel *>(QStringLiteral("Label1"));
        QCOMPARE(ui::labelFit(label), (ui::Fit{100, QStringLiteral("  ny text"), false}));
        window->findChild<QPushButton *>(QStringLiteral("oppna"))->click();
        QTRY_COMPARE(label->text(), path); // read in the background
        label->grab();

        const ui::Fit fit = ui::labelFit(label);
        QVERIFY(fit.elided);
        QVERIFY2(!fit.shown.contains(u'\n'), qPrintable(fit.shown));
        QVERIFY(QFontMetricsF([&] {
                    QFont f = label->font();
                    f.setStretch(fit.stretch);
                    return f;
                }())
                    .horizontalAdvance(fit.shown) <= label->width());
        QVERIFY2(fit.shown.endsWith(wholeName ? u'/' + name : QStringLiteral("mormor.txt")),
                 qPrintable(fit.shown));
        QVERIFY2(fit.shown.startsWith(path.left(3)), qPrintable(fit.shown));
        QCOMPARE(label->toolTip(), path);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), path);
        delete window.data();
    }
};

QTEST_MAIN(TestEditorPath)
#include "tst_editor_path.moc"

#include "app/desktop.h"
#include "text/file_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Runs `act` once a modal window of type T is up.
template <typename T> void whenShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *modal = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// The visible words of a dialog: its buttons and labels.
QStringList words(QWidget *dialog)
{
    QStringList shown;
    for (auto *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && !b->text().isEmpty())
            shown << b->text();
    }
    for (auto *l : dialog->findChildren<QLabel *>()) {
        if (l->isVisible() && !l->text().isEmpty())
            shown << l->text();
    }
    shown.sort();
    return shown;
}

// What the dialog's controls tell a screen reader and show as tooltips.
QStringList spoken(QWidget *dialog)
{
    QStringList said;
    for (auto *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        for (const QString &s : {w->accessibleName(), w->accessibleDescription(), w->toolTip()}) {
            if (!s.isEmpty() && !said.contains(s))
                said << s;
        }
    }
    said.sort();
    return said;
}
// The entries of the context menu the view opens at its top-left corner.
QStringList contextMenu(QAbstractItemView *view)
{
    QStringList entries;
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, &entries] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator())
                    entries << a->text();
            }
            menu->close();
        }
    });
    timer->start();
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return entries;
}
} // namespace

// The program on a desktop: the desktop file it names, and Swedish in the dialogs Qt draws,
// whatever the desktop's language.
class TestSwedishDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English));
        app::setUpDesktop(*qApp);
    }

    void desktopFileId()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), app::kDesktopFileId);
        QVERIFY(QFile::exists(QStringLiteral(KOVRA_DATA_DIR "/") + app::kDesktopFileId + QStringLiteral(".desktop")));
    }

    void fileDialogs_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("shown");
        const QStringList common{"Avbryt", "Fil&namn:", "Filer av typen:", "Leta i:"};
        QTest::addRow("öppna") << false << QStringList(common) + QStringList{"&Öppna"};
        QTest::addRow("spara som") << true << QStringList(common) + QStringList{"&Spara"};
    }
    void fileDialogs()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, shown);
        shown.sort();
        QTemporaryDir dir;
        QWidget parent;
        text::DesktopFileDialog dialog(&parent, dir.path());
        QStringList seen;
        QStringList said;
        QStringList filesMenu;
        QStringList placesMenu;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            seen = words(d);
            said = spoken(d);
            filesMenu = contextMenu(d->findChild<QAbstractItemView *>(QStringLiteral("treeView")));
            placesMenu = contextMenu(d->findChild<QAbstractItemView *>(QStringLiteral("sidebar")));
            d->reject();
        });
        QCOMPARE(save ? dialog.saveFileName() : dialog.openFileName(), std::nullopt);
        QCOMPARE(seen, shown);
        // The tool buttons' tooltips and what a screen reader says for the controls.
        QCOMPARE(said, (QStringList{"Byt till detaljerad vy", "Byt till listvy", "Detaljerad vy", "Filer", "Framåt",
                                    "Föräldrakatalog", "Gå framåt", "Gå till föräldrakatalogen", "Gå tillbaka",
                                    "Lista med platser och bokmärken", "Listvy", "Sidopanel", "Skapa en ny mapp",
                                    "Skapa ny mapp", "Tillbaka"}));
        // In the empty folder: no file to rename or delete.
        QCOMPARE(filesMenu, (QStringList{"Visa &dolda filer", "&Ny mapp"}));
        QCOMPARE(placesMenu, QStringList{"Ta bort"});
    }

    void overwriteQuestion()
    {
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("brev.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QWidget parent;
        text::DesktopFileDialog dialog(&parent, dir.path());
        QString question;
        QStringList buttons;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            d->selectFile(QStringLiteral("brev.txt"));
            whenShown<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                box->button(QMessageBox::No)->click();
            });
            static_cast<QDialog *>(d)->accept(); // asks first
            d->reject();
        });
        QCOMPARE(dialog.saveFileName(), std::nullopt);
        QVERIFY2(question.startsWith(QStringLiteral("brev.txt finns redan.")), qPrintable(question));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Ja", "&Nej"}));
    }

    // The file list's "Typ" of a folder, and the place list's first entry. (A file's type is the
    // desktop's MIME database's description, in the desktop's language.)
    void fileListWords()
    {
        QTemporaryDir dir;
        const QFileIconProvider icons;
        QCOMPARE(icons.type(QFileInfo(dir.path())), QStringLiteral("Mapp"));
        QFileSystemModel model;
        QCOMPARE(model.myComputer().toString(), QStringLiteral("Dator"));
    }

    // Every standard button Qt can put in a dialog has a Swedish text of the program's own.
    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::addRow("Ok") << int(QMessageBox::Ok) << "OK";
        QTest::addRow("Cancel") << int(QMessageBox::Cancel) << "Avbryt";
        QTest::addRow("Save") << int(QMessageBox::Save) << "Spara";
        QTest::addRow("Open") << int(QMessageBox::Open) << "Öppna";
        QTest::addRow("Yes") << int(QMessageBox::Yes) << "&Ja";
        QTest::addRow("No") << int(QMessageBox::No) << "&Nej";
        QTest::addRow("Close") << int(QMessageBox::Close) << "Stäng";
        QTest::addRow("Discard") << int(QMessageBox::Discard) << "Förkasta";
    }
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
    }
};

QTEST_MAIN(TestSwedishDesktop)
#include "tst_swedish_desktop.moc"

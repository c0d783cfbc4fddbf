/*
 * Sets up the data folder and registers the windows for one test; write and read then reach its
 * files through path().
 */
#include "test_app.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

// The comma expression turns Qt's test mode on before data is built; temp is declared before data,
// so its path exists by then.
TestApp::TestApp(bool createData) :
    data((QStandardPaths::setTestModeEnabled(true), temp.path() + QStringLiteral("/kovra"))), context{data,
                                                                                                      windows,
                                                                                                      random}
{
    if (createData)
        data.ensureExists();
    registerTestWindows(context);
}

void TestApp::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TestApp::read(const QString &name, bool *ok) const
{
    QFile f(path(name));
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

#include "core/file_io.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "test_app.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
constexpr auto kOwnerOnlyDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Qt reports the owner bits twice (ReadUser/ReadOwner); compare the owner/group/other bits only.
QFileDevice::Permissions mode(const QString &path)
{
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunAndPasswordChangeArePrivate()
    {
        TestApp t;
        QCOMPARE(mode(t.data.root()), kOwnerOnlyDir);
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
        QVERIFY(shell::storePassword(t.data.passwordFile(), *shell::scramble(QStringLiteral("ny"))));
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
    }

    void newPasswordFileIsPrivate()
    {
        TestApp t;
        QFile::remove(t.data.passwordFile());
        QVERIFY(shell::storePassword(t.data.passwordFile(), QStringLiteral("b")));
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
    }

    void saveKeepsTheModeOfAnExistingFile()
    {
        TestApp t;
        const QString path = t.path(QStringLiteral("bygg1.kovra"));
        const auto shared = kOwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, shared));
        QVERIFY(core::saveFile(path, " 0 \r\n"));
        QCOMPARE(mode(path), shared);
        QVERIFY(QFile::setPermissions(t.data.passwordFile(), shared));
        QVERIFY(shell::storePassword(t.data.passwordFile(), QStringLiteral("b")));
        QCOMPARE(mode(t.data.passwordFile()), shared);
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"

// One kovra per data folder, with real processes: a second start hands over to the first and
// writes nothing; a stale lock and socket are taken over; starts at the same moment build the
// folder once; a first start that does not answer is reported; an unusable lock is run without;
// a runtime folder that cannot be used puts the socket beside the lock. The kovra started is the
// program with a watcher that prints what it does (kovra_watched.cpp).
#include "app/app.h"
#include "app/single_instance.h"
#include "core/file_io.h"
#include "shell/start_window.h"
#include "test_app.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kWait = 30000; // generous: the sanitizer build starts slowly on a busy machine

// A temporary home for one test: the data home, a private runtime folder and a home folder.
struct Places
{
    QTemporaryDir temp;
    QString share() const { return temp.filePath(QStringLiteral("share")); }
    QString data() const { return share() + QStringLiteral("/kovra"); }
    QString lock() const { return share() + QStringLiteral("/kovra.lock"); }
    QString runtime() const { return temp.filePath(QStringLiteral("run")); }
    QString runtimeIf(bool on) const { return on ? runtime() : QString(); }
    QString besideSocket() const { return share() + QStringLiteral("/kovra.socket"); }

    // What XDG_RUNTIME_DIR names for a row: "usable" (the private runtime folder), "unset"
    // (null), or a folder that cannot be used, made here: "missing", "file", "other" (another
    // user's), "open" (mode 0755).
    QString runtimeFor(const QString &kind) const
    {
        if (kind == u"usable")
            return runtime();
        if (kind == u"unset")
            return QString();
        // Qt makes a missing runtime folder itself when it can: this one's parent is missing too,
        // as /run/user is not the user's to write in after su.
        const QString path = temp.filePath(QStringLiteral("run-") + kind + (kind == u"missing" ? "/run" : ""));
        if (kind == u"file")
            QFile(path).open(QIODevice::WriteOnly);
        if (kind == u"other" || kind == u"open") {
            QDir().mkdir(path);
            ::chmod(QFile::encodeName(path).constData(), kind == u"open" ? 0755 : 0700);
        }
        if (kind == u"other" && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            qWarning("cannot give %s away", qPrintable(path));
        return path;
    }

    Places()
    {
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(temp.filePath(QStringLiteral("home")));
    }

    // Every file and folder under the data home and the runtime folder, with each file's size,
    // time and content hash: what a start that writes nothing leaves exactly as it was.
    QStringList snapshot() const
    {
        QStringList entries;
        for (const QString &root : {share(), runtime()}) {
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QFileInfo info = it.fileInfo();
                QFile f(path);
                const QByteArray hash =
                    info.isFile() && f.open(QIODevice::ReadOnly)
                        ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
                        : QByteArray();
                entries << QStringLiteral("%1 %2 %3 %4")
                               .arg(path)
                               .arg(info.size())
                               .arg(info.lastModified().toMSecsSinceEpoch())
                               .arg(QString::fromLatin1(hash));
            }
        }
        entries.sort();
        return entries;
    }
};

// A kovra process on those places, its stdout lines (the test hooks) and its stderr.
class Kovra
{
public:
    // runtimeDir is XDG_RUNTIME_DIR, unset when null.
    Kovra(const Places &places, const QString &runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), places.share());
        env.insert(QStringLiteral("HOME"), places.temp.filePath(QStringLiteral("home")));
        if (!runtimeDir.isNull())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(KOVRA_BINARY));
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_out += m_process.readAllStandardOutput();
        });
    }
    ~Kovra()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid(), SIGCONT);
            m_process.kill();
            m_process.waitForFinished(kWait);
        }
    }

    explicit Kovra(const Places &places) : Kovra(places, places.runtime()) {}

    void start() { m_process.start(); }
    // The child can make files but write nothing into them (EFBIG), as on a full disk.
    void forbidWrites()
    {
        m_process.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN); // kept across exec: a write fails instead of killing
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
        });
    }
    qint64 pid() const { return m_process.processId(); }
    QStringList lines()
    {
        m_out += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts);
    }
    int count(const QString &line) { return int(lines().count(line)); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool finished(int ms = kWait) { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // kovra's own lines on stderr (Qt may add warnings of its own).
    QStringList errorLines()
    {
        m_err += m_process.readAllStandardError();
        QStringList own = QString::fromLocal8Bit(m_err).split(u'\n', Qt::SkipEmptyParts);
        own.removeIf([](const QString &line) { return !line.startsWith(u"kovra: "); });
        return own;
    }
    void killHard()
    {
        m_process.kill(); // SIGKILL: no chance to remove the lock or the socket
        m_process.waitForFinished(kWait);
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

// A first kovra that has started up completely: it answered one handover.
std::unique_ptr<Kovra> startFirst(const Places &places, const QString &runtimeDir)
{
    auto first = std::make_unique<Kovra>(places, runtimeDir);
    first->start();
    Kovra probe(places, runtimeDir);
    QElapsedTimer clock;
    clock.start();
    while (first->count(QStringLiteral("first")) == 0 && clock.elapsed() < kWait)
        QTest::qWait(10);
    probe.start();
    if (!probe.finished() || probe.exitCode() != 0)
        return nullptr;
    while (first->count(QStringLiteral("activated start")) == 0 && clock.elapsed() < kWait)
        QTest::qWait(10);
    return first->count(QStringLiteral("activated start")) == 1 ? std::move(first) : nullptr;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void runtimeFolderUnusable_data();
    void runtimeFolderUnusable();
    void noSocketToAsk_data();
    void noSocketToAsk();
    void staleLockAndSocketTakenOver_data();
    void staleLockAndSocketTakenOver();
    void startsAtOnceBuildOnce();
    void runningOneDoesNotAnswer();
    void qtLockFileSeesTheLockHeld();
    void unusableLock_data();
    void unusableLock();
    void socketPlaces_data();
    void socketPlaces();
    void anotherUsersSocketIsNotAnswer();
    void parentsMadeForTheLock_data();
    void parentsMadeForTheLock();
    void recentWindow();
    void noDataHomeShowsFel();
};

void TestSingleInstance::secondStartHandsOver_data()
{
    QTest::addColumn<bool>("runtime");
    QTest::addRow("socket in the runtime folder") << true;
    QTest::addRow("socket beside the lock") << false;
}

void TestSingleInstance::secondStartHandsOver()
{
    QFETCH(bool, runtime);
    Places places;
    const auto first = startFirst(places, places.runtimeIf(runtime));
    QVERIFY(first);
    QVERIFY(QFileInfo(places.lock()).isFile());
    QCOMPARE(QFileInfo::exists(places.share() + QStringLiteral("/kovra.socket")), !runtime);
    QCOMPARE(QDir(places.runtime()).entryList(QDir::System | QDir::NoDotAndDotDot).isEmpty(), !runtime);

    const QStringList before = places.snapshot();
    Kovra second(places, places.runtimeIf(runtime));
    second.start();
    QVERIFY(second.finished());
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.lines(), QStringList()); // no role taken, no window
    QCOMPARE(second.errorLines(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(first->count(QStringLiteral("activated start")), 2, kWait);
    QCOMPARE(places.snapshot(), before);
    QVERIFY(first->running());
}

void TestSingleInstance::runtimeFolderUnusable_data()
{
    QTest::addColumn<QString>("kind"); // of XDG_RUNTIME_DIR, as Places::runtimeFor makes it
    QTest::addRow("unset") << "unset";
    QTest::addRow("a folder that does not exist") << "missing";
    QTest::addRow("a file") << "file";
    QTest::addRow("not the user's") << "other";
    QTest::addRow("not private (0755)") << "open";
}

// Without a runtime folder it can use, kovra listens beside the lock, quietly; a start like it
// finds it there, and so does a start whose runtime folder can be used (it asks there first).
void TestSingleInstance::runtimeFolderUnusable()
{
    QFETCH(QString, kind);
    if (kind == u"other" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    Places places;
    const QString runtime = places.runtimeFor(kind);
    const auto first = startFirst(places, runtime); // handed over to a start like it
    QVERIFY(first);
    QCOMPARE(first->errorLines(), QStringList());
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(places.besideSocket()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    if (QFileInfo(runtime).isDir())
        QVERIFY(QDir(runtime).isEmpty());

    Kovra second(places, places.runtime());
    second.start();
    QVERIFY(second.finished());
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.errorLines(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(first->count(QStringLiteral("activated start")), 2, kWait);
    QVERIFY(QDir(places.runtime()).isEmpty());
}

void TestSingleInstance::noSocketToAsk_data()
{
    QTest::addColumn<QString>("first");  // XDG_RUNTIME_DIR of the running kovra
    QTest::addColumn<QString>("second"); // and of the later start
    QTest::addColumn<bool>("removed");   // the running one's socket removed from outside
    QTest::addRow("unset") << "usable" << "unset" << false;
    QTest::addRow("a folder that does not exist") << "usable" << "missing" << false;
    QTest::addRow("a file") << "usable" << "file" << false;
    QTest::addRow("not the user's") << "usable" << "other" << false;
    QTest::addRow("not private (0755)") << "usable" << "open" << false;
    QTest::addRow("socket removed, both places asked") << "unset" << "usable" << true;
}

// A later start that finds no socket to ask in either place says so at once, with the message
// and one line on stderr why; the five seconds' wait is for a kovra that does not answer.
void TestSingleInstance::noSocketToAsk()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, removed);
    if (second == u"other" && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    Places places;
    const auto running = startFirst(places, places.runtimeFor(first));
    QVERIFY(running);
    if (removed)
        QVERIFY(QFile::remove(places.besideSocket()));
    const QStringList before = places.snapshot();

    Kovra later(places, places.runtimeFor(second));
    QElapsedTimer clock;
    clock.start();
    later.start();
    QVERIFY(later.finished());
    const qint64 took = clock.elapsed();
    QCOMPARE(later.exitCode(), 1);
    QCOMPARE(later.lines(), QStringList{QStringLiteral("message kovra är redan igång men svarar inte.")});
    const QStringList errors = later.errorLines();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("no socket to hand over to at ")), qPrintable(errors.first()));
    QCOMPARE(errors.first().contains(QStringLiteral("XDG_RUNTIME_DIR")), second != u"usable");
    QVERIFY2(took < 5000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    QCOMPARE(places.snapshot(), before);
    QVERIFY(running->running());
}

void TestSingleInstance::staleLockAndSocketTakenOver_data()
{
    secondStartHandsOver_data();
}

void TestSingleInstance::staleLockAndSocketTakenOver()
{
    QFETCH(bool, runtime);
    Places places;
    auto killed = startFirst(places, places.runtimeIf(runtime));
    QVERIFY(killed);
    killed->killHard();
    // What the killed one left behind.
    QVERIFY(QFileInfo(places.lock()).isFile());
    const QString socketFolder = runtime ? places.runtime() : places.share();
    QCOMPARE(QDir(socketFolder).entryList(QDir::System | QDir::NoDotAndDotDot).size(), 1);

    const auto next = startFirst(places, places.runtimeIf(runtime));
    QVERIFY(next); // took the lock and the socket, and answers on it
    QCOMPARE(next->errorLines(), QStringList());
    Kovra third(places, places.runtimeIf(runtime));
    third.start();
    QVERIFY(third.finished());
    QCOMPARE(third.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(next->count(QStringLiteral("activated start")), 2, kWait);
}

// Starts at the same moment on a missing data folder: one builds it, whole and once; the
// others hand over to it.
void TestSingleInstance::startsAtOnceBuildOnce()
{
    for (int round = 0; round < 3; ++round) {
        Places places;
        std::vector<std::unique_ptr<Kovra>> starts;
        for (int i = 0; i < 3; ++i)
            starts.push_back(std::make_unique<Kovra>(places));
        for (auto &k : starts)
            k->start();
        Kovra *first = nullptr;
        int handedOver = 0;
        for (auto &k : starts) {
            QTRY_VERIFY_WITH_TIMEOUT(k->count(QStringLiteral("first")) == 1 || !k->running(), kWait);
            if (k->count(QStringLiteral("first")) == 1) {
                QVERIFY2(!first, "two starts took the lock");
                first = k.get();
            } else {
                QCOMPARE(k->exitCode(), 0);
                ++handedOver;
            }
        }
        QVERIFY(first);
        QCOMPARE(handedOver, 2);
        QTRY_COMPARE_WITH_TIMEOUT(first->count(QStringLiteral("activated start")), 2, kWait);
        // One folder, no staging folder left beside it, and the first run's files in it.
        QCOMPARE(QDir(places.share()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 (QStringList{"kovra", "kovra.lock"}));
        for (const char *name : {"paf.kovra", "bygg1.kovra", "bygg2.kovra", "hiscore.kovra", "glos/filer.kvr"})
            QVERIFY2(QFileInfo(places.data() + u'/' + QLatin1String(name)).isFile(), name);
    }
}

// The running one holds the lock but is stopped: the second start tells so and ends with 1.
void TestSingleInstance::runningOneDoesNotAnswer()
{
    Places places;
    const auto first = startFirst(places, places.runtime());
    QVERIFY(first);
    const QStringList before = places.snapshot();
    QCOMPARE(::kill(first->pid(), SIGSTOP), 0);
    Kovra second(places);
    second.start();
    const bool ended = second.finished();
    ::kill(first->pid(), SIGCONT);
    QVERIFY(ended);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.lines(), QStringList{QStringLiteral("message kovra är redan igång men svarar inte.")});
    QCOMPARE(second.errorLines().size(), 1);
    QCOMPARE(places.snapshot(), before);
}

// The lock file names its holder as Qt's QLockFile writes it (an older kovra locks with that),
// and QLockFile finds it held, also when it takes only an owner that is gone as stale.
void TestSingleInstance::qtLockFileSeesTheLockHeld()
{
    Places places;
    const auto first = startFirst(places, places.runtime());
    QVERIFY(first);
    QLockFile older(places.lock());
    older.setStaleLockTime(0);
    QVERIFY(!older.tryLock(0));
    QCOMPARE(older.error(), QLockFile::LockFailedError);
    qint64 pid = 0;
    QVERIFY(older.getLockInfo(&pid, nullptr, nullptr));
    QCOMPARE(pid, first->pid());
    QVERIFY(!older.removeStaleLockFile());
    QVERIFY(QFileInfo(places.lock()).isFile());
}

void TestSingleInstance::unusableLock_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("errors");
    QTest::addRow("a folder") << "folder" << "alone" << 1;
    QTest::addRow("a symbolic link") << "link" << "alone" << 1;
    QTest::addRow("parent is a file") << "parent" << "alone" << 1;
    QTest::addRow("cannot be written") << "unwritable" << "alone" << 1;
    QTest::addRow("no owner in it, old") << "junk" << "first" << 0;
    QTest::addRow("a file in the socket's place") << "socket" << "first" << 1;
}

// A lock that cannot be used never stops the program: one line on stderr, and it runs.
void TestSingleInstance::unusableLock()
{
    QFETCH(QString, lock);
    QFETCH(QString, role);
    QFETCH(int, errors);
    Places places;
    QVERIFY(QDir().mkpath(places.share()));
    const QString outside = places.temp.filePath(QStringLiteral("outside"));
    QVERIFY(core::saveFile(outside, "keep"));
    if (lock == u"folder") {
        QVERIFY(QDir().mkdir(places.lock()));
    } else if (lock == u"link") {
        QVERIFY(QFile::link(outside, places.lock()));
    } else if (lock == u"parent") {
        QVERIFY(QDir(places.share()).removeRecursively());
        QVERIFY(core::saveFile(places.share(), "a file"));
    } else if (lock == u"unwritable") {
        QCOMPARE(core::DataDirectory(places.data()).ensureExists(), core::DataDirectory::Setup::Created);
    } else if (lock == u"junk") {
        QFile f(places.lock());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("junk") == 4);
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite) &&
                f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    } else {
        // The socket's place as a start without a runtime folder would use it.
        QVERIFY(core::saveFile(places.share() + QStringLiteral("/kovra.socket"), "not a socket"));
    }
    Kovra k(places, places.runtimeIf(lock != u"socket"));
    if (lock == u"unwritable")
        k.forbidWrites();
    k.start();
    QTRY_VERIFY_WITH_TIMEOUT(k.lines().contains(role) || !k.running(), kWait);
    QVERIFY(k.running());
    if (lock != u"parent")
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(places.data() + QStringLiteral("/paf.kovra")).isFile(), kWait);
    k.killHard();
    QCOMPARE(k.errorLines().size(), errors);
    if (lock == u"folder")
        QVERIFY(QFileInfo(places.lock()).isDir());
    else if (lock == u"link")
        QVERIFY(QFileInfo(places.lock()).isSymLink());
    else if (lock == u"unwritable")
        QVERIFY(!QFileInfo::exists(places.lock()));
    QFile kept(outside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep"));
}

void TestSingleInstance::socketPlaces_data()
{
    QTest::addColumn<int>("parentLength"); // of the data folder's parent; 0: a short one
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<QString>("where"); // runtime, beside or temp
    QTest::addRow("runtime folder") << 0 << true << "runtime";
    QTest::addRow("no runtime folder") << 0 << false << "beside";
    QTest::addRow("long path, runtime folder") << 150 << true << "runtime";
    QTest::addRow("longest path beside the lock") << 87 << false << "beside";
    QTest::addRow("one byte longer") << 88 << false << "temp";
    QTest::addRow("long path, no runtime folder") << 150 << false << "temp";
}

// The socket is where it should be, listens with the user's access only (whatever the umask),
// and a path too long for a socket address gets a short hashed name.
void TestSingleInstance::socketPlaces()
{
    QFETCH(int, parentLength);
    QFETCH(bool, runtime);
    QFETCH(QString, where);
    Places places;
    QString parent = places.temp.filePath(QStringLiteral("share"));
    if (parentLength > 0) {
        parent = places.temp.path() + u'/';
        QVERIFY(parent.size() < parentLength);
        parent += QString(parentLength - parent.size(), u'a');
    }
    const QString data = parent + QStringLiteral("/kovra");
    QVERIFY(QDir().mkpath(data));
    const auto at = app::instancePlaces(data + u'/', runtime ? places.runtime() : QString());
    QCOMPARE(at.lock, QFileInfo(data).absolutePath() + QStringLiteral("/kovra.lock"));
    const QString folder = QFileInfo(at.server).absolutePath();
    if (where == u"runtime")
        QCOMPARE(folder, places.runtime());
    else if (where == u"beside")
        QCOMPARE(at.server, QFileInfo(data).absolutePath() + QStringLiteral("/kovra.socket"));
    else
        QCOMPARE(folder, QDir::tempPath());
    QCOMPARE(at.beside == at.server, !runtime);
    QCOMPARE(QFileInfo(at.beside).absolutePath(), where == u"temp" || parentLength > 87 ? QDir::tempPath() : parent);
    // Another data folder has another socket.
    const auto other = app::instancePlaces(places.temp.filePath(QStringLiteral("x/kovra/")), places.runtime());
    QVERIFY(other.server != app::instancePlaces(places.temp.filePath(QStringLiteral("y/kovra/")), places.runtime()).server);

    app::HandoverServer server;
    const mode_t umask = ::umask(0);
    const bool listening = server.listen(at.server);
    ::umask(umask);
    QVERIFY2(listening, qPrintable(server.errorString()));
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(at.server).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    server.close();
    QVERIFY(!QFileInfo::exists(at.server));
}

// A socket another user listens at (the short names go in the shared temporary folder) is not
// a kovra of this user's: its "ok" hands nothing over, and the start does not end on it.
void TestSingleInstance::anotherUsersSocketIsNotAnswer()
{
    if (::geteuid() != 0)
        QSKIP("needs root to listen as another user");
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/kovra.socket"));
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // As nobody: answers every connection as a running kovra would.
        ::close(ready[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 ||
            ::chmod(addr.sun_path, 0777) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            char request[6];
            if (c >= 0 && ::recv(c, request, sizeof request, MSG_WAITALL) == ssize_t(sizeof request))
                n = ::send(c, "ok\n", 3, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const app::Asked asked = listening ? app::askToRaise(QFile::decodeName(path), 5000) : app::Asked::NoSocket;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QVERIFY(listening);
    QCOMPARE(asked, app::Asked::Refused);
}

void TestSingleInstance::parentsMadeForTheLock_data()
{
    QTest::addColumn<bool>("built");
    QTest::addRow("data folder built") << true;
    QTest::addRow("data folder not built") << false;
}

// The lock needs the data folder's parent; parents made only for it go at the end when no data
// folder came into them, as a failed first start leaves nothing.
void TestSingleInstance::parentsMadeForTheLock()
{
    QFETCH(bool, built);
    QTemporaryDir temp;
    const QString data = temp.filePath(QStringLiteral("a/b/kovra"));
    {
        app::SingleInstance instance{core::DataDirectory(data)};
        QCOMPARE(instance.claim(), app::SingleInstance::Start::First);
        QVERIFY(QFileInfo(temp.filePath(QStringLiteral("a/b/kovra.lock"))).isFile());
        if (built)
            QCOMPARE(core::DataDirectory(data).ensureExists(), core::DataDirectory::Setup::Created);
    }
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("a/b/kovra.lock"))));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
             built ? QStringList{QStringLiteral("a")} : QStringList());
    QCOMPARE(QFileInfo(data).isDir(), built);
}

// A second start brings back the window used last; once that is closed, the start window.
void TestSingleInstance::recentWindow()
{
    TestApp app;
    app::RecentWindow recent(app.windows);
    QWidget *start = app.show(QStringLiteral("start"));
    QTRY_COMPARE(recent.target(), start);
    QWidget *notes = app.show(QStringLiteral("notepad"));
    QTRY_COMPARE(recent.target(), notes);
    start->activateWindow();
    QTRY_COMPARE(recent.target(), start);
    notes->activateWindow();
    QTRY_COMPARE(recent.target(), notes);
    notes->close();
    QTRY_COMPARE(recent.target(), start);
    // The start window closed through its close box: any window still open.
    QWidget *lists = app.show(QStringLiteral("byggare"));
    start->close();
    QTRY_COMPARE(recent.target(), lists);
    recent.raise();
    QTRY_VERIFY(lists->isActiveWindow());
}

// Without HOME and XDG_DATA_HOME there is no data folder: "fel", nothing created.
void TestSingleInstance::noDataHomeShowsFel()
{
    QTemporaryDir temp;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp.path()));
    ui::WindowManager windows;
    ScriptedRandom random;
    const ui::AppContext context{core::DataDirectory::fromXdg(QString(), QString()), windows, random};
    app::registerAllWindows(context);
    app::SingleInstance instance(context.data);
    const auto role = instance.claim();
    QWidget *start = app::launch(context);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(role, app::SingleInstance::Start::Alone);
    QCOMPARE(start->findChild<QLabel *>(QStringLiteral("info"))->text(), QStringLiteral("fel"));
    QVERIFY(QDir(temp.path()).isEmpty());
    start->close();
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// Runs a child process with the fault shim (fault_shim.cpp) preloaded: the real system calls
// of its saves fail, or the process is killed, where the test says.
namespace faults {

// The shim's library and the helper that performs one save (save_helper.cpp).
QString shimLibrary();
QString saveHelper();

// The Nth call of a kind ("open", "write", "fsync", "rename", "link", "mkdir", "unlink") gets the
// action ("ENOSPC", "EIO", "EACCES", "short", "kill", "killafter"; "EIO onward" fails that call
// and every later one of the kind).
struct Fault
{
    QString op;
    int n = 0;
    QString action;
};

struct Run
{
    int exitCode = -1;
    bool killed = false; // ended by a signal (the shim's kill, or a crash)
    // The counted calls in order, "<kind> <function> <path>", the acted-on one ending " !<ACTION>".
    QStringList calls;
    QByteArray errors; // the child's stderr
};

// A child started with the shim: it counts the calls on paths containing pathMatch and, with a
// fault, acts on one of them. Works in the sanitizer build too. Several can run at once.
class Child
{
public:
    Child(const QString &program, const QStringList &arguments, const QString &pathMatch,
          const std::optional<Fault> &fault = std::nullopt,
          const QProcessEnvironment &extra = QProcessEnvironment());
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    // Waits for the child to end (a minute at most).
    Run wait();

private:
    QTemporaryDir m_logDir;
    QProcess m_process;
};

// Starts the child and waits for it.
Run run(const QString &program, const QStringList &arguments, const QString &pathMatch,
        const std::optional<Fault> &fault = std::nullopt,
        const QProcessEnvironment &extra = QProcessEnvironment());

// The calls of one kind.
QStringList callsOf(const QStringList &calls, const QString &op);
// True when one of the calls was acted on.
bool injected(const QStringList &calls);

} // namespace faults

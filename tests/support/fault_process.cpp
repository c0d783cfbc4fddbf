/*
 * Starts a program with the shim library preloaded, hands it the fault through environment
 * variables and collects what happened. The constructor starts the process; wait() then gathers
 * exit state, stderr and the shim's log, which callsOf and injected search.
 */
#include "fault_process.h"

#include <QFile>

namespace faults {

QString shimLibrary()
{
    return QStringLiteral(KOVRA_FAULT_SHIM);
}

QString saveHelper()
{
    return QStringLiteral(KOVRA_SAVE_HELPER);
}

Child::Child(const QString &program, const QStringList &arguments, const QString &pathMatch,
             const std::optional<Fault> &fault, const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's variables go in before the shim's own, so they cannot replace those.
    env.insert(extra);
    env.insert(QStringLiteral("LD_PRELOAD"), shimLibrary());
    env.insert(QStringLiteral("KOVRA_SHIM_PATH"), pathMatch);
    env.insert(QStringLiteral("KOVRA_SHIM_LOG"), m_logDir.filePath(QStringLiteral("calls")));
    // Values inherited from the runner or passed in extra are dropped, so without a fault the
    // child only counts calls.
    for (const char *name : {"KOVRA_SHIM_OP", "KOVRA_SHIM_N", "KOVRA_SHIM_ACTION"})
        env.remove(QString::fromLatin1(name));
    if (fault) {
        env.insert(QStringLiteral("KOVRA_SHIM_OP"), fault->op);
        env.insert(QStringLiteral("KOVRA_SHIM_N"), QString::number(fault->n));
        env.insert(QStringLiteral("KOVRA_SHIM_ACTION"), fault->action);
    }
    // The shim is loaded ahead of the sanitizer runtime, which would otherwise refuse to start.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept: a=1 becomes a=1:verify_asan_link_order=0.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
    m_process.setProcessEnvironment(env);
    m_process.start(program, arguments);
}

// Covers a child that was not waited for, so it does not outlive its log folder.
Child::~Child()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

Run Child::wait()
{
    Run result;
    // False also when the program never started. The child is then ended and the default exit code
    // -1 stays.
    if (!m_process.waitForFinished(60'000)) {
        m_process.kill();
        m_process.waitForFinished();
        result.errors = "did not start or finish";
        return result;
    }
    result.killed = m_process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.killed ? -1 : m_process.exitCode();
    result.errors = m_process.readAllStandardError();
    QFile calls(m_logDir.filePath(QStringLiteral("calls")));
    if (calls.open(QIODevice::ReadOnly))
        result.calls = QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return result;
}

Run run(const QString &program, const QStringList &arguments, const QString &pathMatch,
        const std::optional<Fault> &fault, const QProcessEnvironment &extra)
{
    Child child(program, arguments, pathMatch, fault, extra);
    return child.wait();
}

QStringList callsOf(const QStringList &calls, const QString &op)
{
    // The added blank makes the kind match as a whole word at the start of the line.
    QStringList of;
    for (const QString &c : calls)
        if (c.startsWith(op + u' '))
            of << c;
    return of;
}

bool injected(const QStringList &calls)
{
    for (const QString &c : calls)
        if (c.contains(QStringLiteral(" !")))
            return true;
    return false;
}

} // namespace faults

#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Runs the `ip` program with an argument list (never through a shell) and reports whether it
// ended with exit code 0. The program path can be replaced, so tests can put a stand-in there.
class PeerCommandRunner
{
public:
    // An empty path means `ip` from PATH or the usual system folders.
    explicit PeerCommandRunner(QString program = {});

    QCoro::Task<bool> run(QStringList arguments) const;
    const QString &program() const { return m_program; }

private:
    QString m_program;
};

/*
 * Runs SystemProcessRunner against real programs on the host and checks how each way a process can
 * end is reported in ProcessResult: a normal exit, a failure to start, a crash or a kill at the
 * time limit. The same checks cover the two output streams, standard input, the working folder and
 * environment additions. Each test builds a ProcessRequest, waits on runner.run through runTask
 * and compares the result's fields. The temporary folder member serves as a working folder and as
 * a place to write a file that has no execute permission.
 */
#include "platform/system_process_runner.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

// Registered so the enum and the optional byte array can serve as QTest data columns in
// endings_data and standardInput_data.
Q_DECLARE_METATYPE(ProcessResult::Outcome)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

// The real runner against real programs: what each kind of ending looks like in the result.
class TestSystemProcessRunner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The literal "sh" after the script becomes $0 inside it, so the strings in extra arrive in
    // the script as $1, $2 and so on.
    static ProcessRequest sh(const QString &script, const QStringList &extra = {})
    {
        ProcessRequest request;
        request.program = QStringLiteral("/bin/sh");
        request.arguments = QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + extra;
        return request;
    }

private Q_SLOTS:
    void endings_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ProcessResult::Outcome>("outcome");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        using O = ProcessResult::Outcome;
        // The shell writes "o\n" to standard output and "e" to standard error, then exits 3, so
        // this row checks that the streams are kept apart and that a non-zero code is still a
        // Finished outcome.
        QTest::newRow("exit code and both streams")
            << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("printf 'o\\n'; printf 'e' >&2; exit 3")}
            << O::Finished << 3 << QByteArray("o\n") << QByteArray("e");
        // A name without a slash has to be found through PATH by the runner.
        QTest::newRow("bare name from PATH") << QStringLiteral("sh") << QStringList{QStringLiteral("-c"), QStringLiteral("printf ok")}
                                             << O::Finished << 0 << QByteArray("ok") << QByteArray();
        // printf receives each argument byte for byte, so quotes, $(...), backticks, a semicolon
        // and an embedded newline come back unchanged, joined by the format's '|'; any shell
        // expansion would change this output.
        QTest::newRow("arguments are never parsed by a shell")
            << QStringLiteral("printf") << QStringList{QStringLiteral("%s|%s"), QStringLiteral("a b'\"$(id)`id`;"), QStringLiteral("x\ny")}
            << O::Finished << 0 << QByteArray("a b'\"$(id)`id`;|x\ny") << QByteArray();
        // Every start failure expects exit code -1 and both streams empty; a directory given as
        // the program also counts as a failure to start.
        QTest::newRow("missing absolute path") << QStringLiteral("/nonexistent/wg.exe") << QStringList() << O::FailedToStart << -1
                                               << QByteArray() << QByteArray();
        QTest::newRow("missing bare name") << QStringLiteral("tavrin-no-such-program") << QStringList() << O::FailedToStart << -1
                                           << QByteArray() << QByteArray();
        QTest::newRow("a folder") << QStringLiteral("/tmp") << QStringList() << O::FailedToStart << -1 << QByteArray() << QByteArray();
        // $$ is the shell's own process id, so the shell sends SIGSEGV to itself and ends by
        // signal, which the runner reports as Crashed with exit code -1.
        QTest::newRow("crash") << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")}
                               << O::Crashed << -1 << QByteArray() << QByteArray();
    }
    void endings()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(ProcessResult::Outcome, outcome);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        SystemProcessRunner runner;
        ProcessRequest request;
        request.program = program;
        request.arguments = arguments;
        const ProcessResult result = runTask(runner.run(request));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.standardOutput, out);
        QCOMPARE(result.standardError, err);
        // Error text must be present exactly when the outcome is not Finished, so a normal exit
        // with any code, such as 3, leaves it empty.
        QCOMPARE(result.errorText.isEmpty(), outcome == ProcessResult::Outcome::Finished);
    }

    // A freshly written file has no execute permission, so even with a valid shebang the runner
    // must report FailedToStart.
    void notExecutableFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("script"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        SystemProcessRunner runner;
        ProcessRequest request;
        request.program = path;
        QCOMPARE(runTask(runner.run(request)).outcome, ProcessResult::Outcome::FailedToStart);
    }

    void standardInput_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("input");
        // The explicit length of 7 keeps the bytes after the NUL, and there is no trailing newline
        // for the runner to add or drop.
        QTest::newRow("bytes, NUL included, no line end") << std::optional<QByteArray>(QByteArray("PRIV=\0x", 7));
        QTest::newRow("empty") << std::optional<QByteArray>(QByteArray());
        // With no input, cat's standard input must be closed; if it stayed open, cat would wait
        // until the 20 s limit and the outcome would not be Finished.
        QTest::newRow("none: the input is closed, not left open") << std::optional<QByteArray>();
        // 300000 bytes are more than a pipe holds at once, so this row only finishes if the runner
        // keeps draining cat's output while it is still writing the input.
        QTest::newRow("larger than a pipe buffer") << std::optional<QByteArray>(QByteArray(300000, 'k'));
    }
    void standardInput()
    {
        QFETCH(std::optional<QByteArray>, input);
        SystemProcessRunner runner;
        ProcessRequest request;
        request.program = QStringLiteral("cat");
        request.standardInput = input;
        request.timeLimit = 20s;
        const ProcessResult result = runTask(runner.run(request));
        QCOMPARE(result.outcome, ProcessResult::Outcome::Finished);
        // value_or makes the empty row and the absent row both expect empty output.
        QCOMPARE(result.standardOutput, input.value_or(QByteArray()));
    }

    void folderAndEnvironment()
    {
        SystemProcessRunner runner;
        // The script prints the working folder, then the probe variable, then "path" only when
        // PATH is still set and non-empty, which shows that additions extend the inherited
        // environment rather than replace it.
        ProcessRequest request = sh(QStringLiteral("pwd; printf '%s|%s' \"$TAVRIN_PROBE\" \"${PATH:+path}\""));
        request.workingFolder = m_dir.path();
        request.environmentAdditions.insert(QStringLiteral("TAVRIN_PROBE"), QStringLiteral("v a l"));
        const ProcessResult result = runTask(runner.run(request));
        // The expected value is the canonical path, because the folder pwd reports can differ from
        // the one given when the temporary folder lies under a symbolic link.
        QCOMPARE(result.standardOutput, QDir(m_dir.path()).canonicalPath().toUtf8() + "\nv a l|path");
    }

    void timeLimitKills()
    {
        SystemProcessRunner runner;
        ProcessRequest request;
        request.program = QStringLiteral("sleep");
        request.arguments = QStringList{QStringLiteral("30")};
        // 200 ms is far below the 30 s sleep, so only the time limit can end the process.
        request.timeLimit = 200ms;
        const ProcessResult result = runTask(runner.run(request));
        QCOMPARE(result.outcome, ProcessResult::Outcome::TimedOut);
        // The test requires ran() to be false for a process that was killed at the limit.
        QVERIFY(!result.ran());
    }
};


QTEST_GUILESS_MAIN(TestSystemProcessRunner)
#include "tst_system_process_runner.moc"

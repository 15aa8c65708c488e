#pragma once

#include <QByteArray>
#include <QString>

// How one run of an outside program ended. Output is kept as bytes: each caller decides how
// the program's text is encoded.
struct ProcessResult
{
    enum class Outcome {
        Finished,      // ended on its own; exitCode is its exit code
        Crashed,       // ended abnormally; exitCode is -1
        FailedToStart, // missing, not executable, or refused by the system
        TimedOut,      // killed after the request's time limit
    };

    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // Why the run did not finish normally (empty when it did).
    QString errorText;

    // The program ran and ended by itself (normally or not): it has an exit code to judge.
    bool ran() const { return outcome == Outcome::Finished || outcome == Outcome::Crashed; }
    bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

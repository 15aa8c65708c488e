#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One run of an outside program. Always a program and an argument list: nothing is ever
// handed to a shell, so no argument can change what is run.
struct ProcessRequest
{
    // A full path, or a bare name looked up on PATH.
    QString program;
    QStringList arguments;
    // Written to the program's standard input, which is then closed. Without it the input is
    // closed at once, so a program that reads it sees the end instead of waiting.
    std::optional<QByteArray> standardInput;
    // Empty: the caller's working folder.
    QString workingFolder;
    // Variables added to (or replacing those of) the caller's environment.
    QMap<QString, QString> environmentAdditions;
    // A program still running after this long is killed and reported as timed out.
    std::optional<std::chrono::milliseconds> timeLimit;
};

#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <variant>

// The command line of tavrin-devservice (see README.md).
struct ServiceOptions
{
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 8787;
    QString database = QStringLiteral(":memory:");
    QString nodesFile; // empty: the built-in demo nodes
    bool strict = false;
    int loginLimit = 10; // failed sign-ins per account or source within the window; 0: no limit
    int loginWindowSeconds = 60;
    QString ipProgram; // empty: `ip` from PATH or /usr/sbin, /sbin

    // What to print instead of starting: the help text (exit code 0) or a problem (2).
    struct Stop
    {
        QString text;
        int exitCode;
    };

    static std::variant<ServiceOptions, Stop> parse(const QStringList &arguments);
};

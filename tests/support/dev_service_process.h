#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The build's tavrin-devservice (the test CMake wiring defines its path).
#ifndef DEVSERVICE_PATH
#define DEVSERVICE_PATH ""
#endif

// The development service as a real process on a free loopback port with an in-memory database,
// stopped when the object goes away. Calls made through it block the test (a nested event loop:
// tests only).
class DevServiceProcess
{
public:
    // Starts the service with the extra arguments (e.g. "--strict") and waits until it listens.
    explicit DevServiceProcess(const QStringList &extraArguments = {},
                               const QString &program = QStringLiteral(DEVSERVICE_PATH));
    ~DevServiceProcess();

    DevServiceProcess(const DevServiceProcess &) = delete;
    DevServiceProcess &operator=(const DevServiceProcess &) = delete;

    bool running() const { return !m_base.isEmpty() && m_process.state() == QProcess::Running; }
    // "http://127.0.0.1:<port>".
    QString baseUrl() const { return m_base; }
    // What the service wrote to its error output (its request log, its failures).
    QString log() const;
    // Ends the process; baseUrl() keeps naming the now closed port.
    void stop();

    // The request log of a --strict service, oldest first, and its clearing.
    QJsonArray recordedRequests();
    void clearRecordedRequests();
    // One call with a JSON body (none when empty) and a bearer token (none when empty); the reply
    // envelope.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                     const QString &token = {});
    // A fresh sign-in's bearer token for a demo account (empty when refused).
    QString signIn(const QString &account = kDemoAccount);

    // The seeded demo accounts and their password.
    static inline const QString kDemoAccount = QStringLiteral("demo@tavrin.example");
    static inline const QString kFreeAccount = QStringLiteral("free@tavrin.example");
    static inline const QString kExpiredAccount = QStringLiteral("expired@tavrin.example");
    static inline const QString kDemoPassword = QStringLiteral("demo12345");

private:
    QTemporaryDir m_logDir;
    QProcess m_process;
    QString m_base;
    QNetworkAccessManager m_nam;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

// A loopback HTTP server that answers each path with canned raw bytes, for replies a real
// service would never send. It records every request it reads.
class ScriptedHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    // A complete response: status line, headers and body.
    void answer(const QByteArray &path, const QByteArray &rawResponse);
    // A response with the given status and body; Content-Length is filled in.
    void answer(const QByteArray &path, int status, const QByteArray &body,
                const QByteArray &contentType = "application/json");
    // Read the request and never answer.
    void hang(const QByteArray &path);

    QString baseUrl() const;
    const QList<Request> &requests() const { return m_requests; }

private:
    void onConnection();

    QHash<QByteArray, QByteArray> m_answers;
    QList<QByteArray> m_hanging;
    QList<Request> m_requests;
};

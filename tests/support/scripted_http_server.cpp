/*
 * Serves canned replies on a loopback port the system chooses, one reply per parsed request,
 * looked up by the exact path in the request line, query included. Bytes are collected per
 * connection until the header and the declared body are in. The request is then recorded, and the
 * connection gets its path's bytes, or a 404, and is closed, unless the path was marked with
 * hang().
 */
#include "support/scripted_http_server.h"

#include <QTcpSocket>

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
    // Port 0: the system picks a free port, which baseUrl() reads back.
    listen(QHostAddress::LocalHost, 0);
}

void ScriptedHttpServer::answer(const QByteArray &path, const QByteArray &rawResponse)
{
    // A later answer for the same path replaces the earlier one.
    m_answers.insert(path, rawResponse);
}

void ScriptedHttpServer::answer(const QByteArray &path, int status, const QByteArray &body, const QByteArray &contentType)
{
    // The reason phrase is always "Status"; only the number varies.
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    raw += "Content-Type: " + contentType + "\r\n";
    raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    raw += "Connection: close\r\n\r\n";
    raw += body;
    answer(path, raw);
}

void ScriptedHttpServer::hang(const QByteArray &path)
{
    // A hanging path is never answered, even if an answer is also set for it.
    m_hanging.append(path);
}

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void ScriptedHttpServer::onConnection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        // The buffer is shared with this connection's handler so that bytes build up across
        // readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // No Content-Length means an empty body. For a header ending at offset 80 with length
            // 5, the handler waits until 89 bytes are in.
            const int length = request.headers.value("content-length", "0").toInt();
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            // The request is recorded before the hang check, so hanging requests still show in
            // requests().
            m_requests.append(request);
            if (m_hanging.contains(request.path))
                return;
            socket->write(m_answers.value(request.path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            socket->disconnectFromHost();
        });
    }
}

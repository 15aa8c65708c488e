#pragma once

#include "http_reply.h"
#include "incoming_request.h"

#include <QAbstractHttpServer>
#include <QCoroTask>

#include <functional>

class RequestRouter;

// The HTTP front: copies each request, lets the observer see it, runs the matching route
// (which may finish later) and writes its answer. Unknown paths get the envelope 40004.
class DevHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    DevHttpServer(const RequestRouter &router, std::function<void(const IncomingRequest &)> observer,
                  QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QCoro::Task<HttpReply> dispatch(IncomingRequest request);

    const RequestRouter &m_router;
    std::function<void(const IncomingRequest &)> m_observer;
};

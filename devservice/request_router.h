#pragma once

#include "http_reply.h"
#include "incoming_request.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Maps a method and a path to a handler. A pattern is a path whose segments are literal or
// "<name>" (any one segment, given to the handler in IncomingRequest::captures).
class RequestRouter
{
public:
    using Handler = std::function<QCoro::Task<HttpReply>(IncomingRequest)>;

    void add(const QString &method, const QString &pattern, Handler handler);

    // The handler for the request, with its captures filled in; null when no route fits
    // (an unknown path, or a known path with another method).
    const Handler *match(IncomingRequest &request) const;

private:
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

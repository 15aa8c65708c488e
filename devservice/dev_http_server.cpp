/*
 * Connects Qt's HTTP server to the RequestRouter. handleRequest copies each request into an
 * IncomingRequest, hands it to the observer, and starts a coroutine that awaits the routed reply
 * and writes it through a responder kept alive by a shared pointer. dispatch() turns no-match into
 * a 404 envelope and thrown errors into failure replies, so every request gets an answer in the
 * same envelope. One line per request goes to stderr once it is answered.
 */
#include "dev_http_server.h"

#include "request_router.h"
#include "service_error.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTextStream>
#include <QUrl>

#include <memory>

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    // Any other method maps to "OTHER"; it is given to the router like any other method string.
    default: return QStringLiteral("OTHER");
    }
}

IncomingRequest copyOf(const QHttpServerRequest &request)
{
    IncomingRequest copy;
    copy.method = methodName(request.method());
    const QUrl url = request.url();
    // The path stays percent-encoded here so that routing can split it before decoding.
    copy.rawPath = QString::fromLatin1(url.path(QUrl::FullyEncoded).toLatin1());
    // Split before decoding, so that an encoded "/" stays inside its segment.
    for (const QString &segment : copy.rawPath.split(QLatin1Char('/')))
        copy.segments.append(QUrl::fromPercentEncoding(segment.toLatin1()));
    copy.query = url.query(QUrl::FullyEncoded);
    copy.headers = request.headers();
    copy.body = request.body();
    copy.remote = request.remoteAddress();
    return copy;
}

// One request from arrival to answer; runs on after handleRequest has returned.
QCoro::Task<> serve(QCoro::Task<HttpReply> work, std::shared_ptr<QHttpServerResponder> responder,
                    QString method, QString path)
{
    // The work coroutine does not throw, because dispatch catches ServiceError and std::exception,
    // so this write is reached once the reply exists.
    const HttpReply reply = co_await std::move(work);
    responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    // Method, path and outcome only: bodies and headers carry passwords and tokens.
    QTextStream(stderr) << method << ' ' << path << " -> " << reply.status << " (" << reply.code << ")"
                        << Qt::endl;
}

} // namespace

DevHttpServer::DevHttpServer(const RequestRouter &router,
                             std::function<void(const IncomingRequest &)> observer, QObject *parent)
    : QAbstractHttpServer(parent), m_router(router), m_observer(std::move(observer))
{
}

bool DevHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The observer sees the request before routing, so every request reaches it, unknown paths
    // included.
    IncomingRequest copy = copyOf(request);
    if (m_observer)
        m_observer(copy);
    // The responder is shared so that the serve coroutine, which outlives this call, keeps it
    // alive until the reply is written.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // Method and path are copied before copy is moved into dispatch, since serve logs them
    // afterwards.
    const QString method = copy.method;
    const QString path = copy.rawPath;
    // The returned task is not kept; serve runs on by itself and true tells Qt that the request is
    // taken.
    serve(dispatch(std::move(copy)), std::move(responder), method, path);
    return true;
}

void DevHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Not reached (every request is handled above), but answer in the envelope all the same.
    const HttpReply reply = HttpReply::failure(ServiceError::kNotFound, QStringLiteral("unknown path"));
    makeResponder(request, socket)
        .write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
}

QCoro::Task<HttpReply> DevHttpServer::dispatch(IncomingRequest request)
{
    // A null handler means no route matched the method and path.
    const RequestRouter::Handler *handler = m_router.match(request);
    if (!handler)
        co_return HttpReply::failure(ServiceError::kNotFound, QStringLiteral("unknown path"));
    try {
        // An exception from the handler coroutine surfaces at this co_await and is caught below.
        co_return co_await (*handler)(std::move(request));
    } catch (const ServiceError &error) {
        // A ServiceError keeps its own code and message in the failure envelope.
        co_return HttpReply::failure(error.code(), error.message());
    } catch (const std::exception &error) {
        QTextStream(stderr) << "unexpected failure: " << error.what() << Qt::endl;
        // Any other exception is logged with its text, while the client gets only the generic
        // internal error.
        co_return HttpReply::failure(ServiceError::kInternal, QStringLiteral("internal"));
    }
}

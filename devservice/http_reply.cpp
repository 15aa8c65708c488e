/*
 * Builds the service's replies: JSON envelopes whose HTTP status follows from the envelope code,
 * and plain HTML pages.
 */
#include "http_reply.h"

#include "service_error.h"

#include <QJsonDocument>

namespace {

HttpReply envelope(int code, const QString &message, const QJsonValue &data)
{
    QJsonObject root{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    // data is dropped only when it is undefined. failure passes null, so its envelope still
    // carries "data": null.
    if (!data.isUndefined())
        root.insert(QStringLiteral("data"), data);
    HttpReply reply;
    reply.status = ServiceError::httpStatusFor(code);
    reply.contentType = QByteArrayLiteral("application/json");
    reply.body = QJsonDocument(root).toJson(QJsonDocument::Compact);
    reply.code = code;
    return reply;
}

} // namespace

HttpReply HttpReply::ok(const QJsonValue &data)
{
    return envelope(0, QStringLiteral("ok"), data);
}

HttpReply HttpReply::failure(int code, const QString &message)
{
    return envelope(code, message, QJsonValue::Null);
}

// HTML replies keep the default code 0, so the log line counts them as code 0.
HttpReply HttpReply::html(const QString &page, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    reply.body = page.toUtf8();
    return reply;
}

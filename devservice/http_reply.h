#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// One HTTP answer: status, content type and body. The API answers in the envelope
// {"code", "message", "data"}; the payment pages answer in HTML.
struct HttpReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    int code = 0; // the envelope's code, kept for the request log line

    static HttpReply ok(const QJsonValue &data = QJsonValue::Null);
    static HttpReply failure(int code, const QString &message);
    static HttpReply html(const QString &page, int status = 200);
};

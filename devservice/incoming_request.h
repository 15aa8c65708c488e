#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A copy of what the service needs from one HTTP request. Qt's request object lives only
// while the server's handler runs; replies may come later (after an outside program ran).
struct IncomingRequest
{
    QString method; // "GET", "POST", ...
    QString rawPath; // as received, percent-encoding kept
    QStringList segments; // the path split at "/", each segment percent-decoded
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remote;
    QStringList captures; // the "<...>" segments of the matched route, filled by the router

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    // The token of "Authorization: Bearer <token>", or empty.
    QString bearerToken() const;
};

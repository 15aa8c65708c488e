#pragma once

#include "incoming_request.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// The requests received in strict mode, for tests of the client: method, path, headers
// (the Authorization value reduced to its scheme and whether the token was valid), the body
// text as received with passwords masked, and its top-level member names in received order.
class RequestLog
{
public:
    // tokenValid: whether a bearer token was sent and belongs to a live session; none when
    // no Authorization header came.
    void record(const IncomingRequest &request, std::optional<bool> tokenValid);
    QJsonArray items() const { return m_items; }
    void clear() { m_items = {}; }

private:
    QJsonArray m_items;
    qint64 m_sequence = 0;
};

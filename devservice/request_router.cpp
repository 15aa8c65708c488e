/*
 * Keeps routes in the order they were added and returns the first whose method and segment count
 * match and whose literal segments equal the request's; each <name> segment must be non-empty and
 * is captured in order.
 */
#include "request_router.h"

void RequestRouter::add(const QString &method, const QString &pattern, Handler handler)
{
    m_routes.push_back({method, pattern.split(QLatin1Char('/')), std::move(handler)});
}

const RequestRouter::Handler *RequestRouter::match(IncomingRequest &request) const
{
    for (const Route &route : m_routes) {
        if (route.method != request.method || route.segments.size() != request.segments.size())
            continue;
        QStringList captures;
        bool fits = true;
        for (qsizetype i = 0; i < route.segments.size() && fits; ++i) {
            const QString &want = route.segments.at(i);
            const QString &have = request.segments.at(i);
            if (want.startsWith(QLatin1Char('<')) && want.endsWith(QLatin1Char('>'))) {
                if (have.isEmpty())
                    fits = false;
                else
                    captures.append(have);
            } else if (want != have) {
                fits = false;
            }
        }
        if (fits) {
            // Captures are written into the request only on a match, and they replace any earlier
            // ones.
            request.captures = captures;
            return &route.handler;
        }
    }
    return nullptr;
}

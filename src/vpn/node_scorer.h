#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The rule that rates nodes, and the grouping of a node list by country. Stateless.
//
// A score field that is present but not a number (score_hint, bandwidth_mbps,
// metrics.cpu_percent, metrics.online_peers) is malformed data: the operation that needed the
// score throws MalformedReplyError.
class NodeScorer
{
public:
    NodeScorer() = delete;

    // The service's score_hint when present (0 included); otherwise
    // bandwidth_mbps - cpu_percent - trunc(online_peers). Higher is better.
    static double score(const QJsonObject &node);

    // The node with the highest score; among equal scores the one that comes first in the list.
    // Absent for an empty list. The list is not reordered.
    static std::optional<QJsonObject> best(const QList<QJsonObject> &nodes);

    // Nodes grouped by their normalised country code ("_" for none), keys in ascending character
    // code order, each group in list order. A country that is present but not a text throws
    // MalformedReplyError.
    static QMap<QString, QList<QJsonObject>> nodesByCountry(const QList<QJsonObject> &nodes);

    // The best node whose normalised country equals the normalised `code`; absent when none has it.
    static std::optional<QJsonObject> bestInCountry(const QList<QJsonObject> &nodes, const QString &code);

    // The normalised country code of a node ("" when it has none).
    static QString countryOf(const QJsonObject &node);
};

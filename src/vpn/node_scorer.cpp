/*
 * Rates nodes from their JSON fields and picks or groups them, holding no state. score feeds best,
 * which picks the first highest-scoring node. bestInCountry keeps the nodes whose countryOf
 * matches and hands them to best, and nodesByCountry groups a list by the same countryOf.
 */
#include "vpn/node_scorer.h"

#include "core/country_display.h"
#include "core/record.h"

namespace {
const QString kScoreHint = QStringLiteral("score_hint");
const QString kBandwidth = QStringLiteral("bandwidth_mbps");
const QString kMetrics = QStringLiteral("metrics");
const QString kCpu = QStringLiteral("cpu_percent");
const QString kPeers = QStringLiteral("online_peers");
const QString kCountry = QStringLiteral("country");
// The group key for nodes whose normalised country is empty.
const QString kNoCountryKey = QStringLiteral("_");
} // namespace

double NodeScorer::score(const QJsonObject &node)
{
    // A present hint wins outright, even 0, and the fields below are then not read.
    if (Record::has(node, kScoreHint))
        return Record::real(node, kScoreHint);
    const double bandwidth = Record::real(node, kBandwidth);
    // Without a metrics object, cpu and peers count as 0 and the score is the bandwidth alone.
    double cpu = 0.0;
    qint64 peers = 0;
    if (const std::optional<QJsonObject> metrics = Record::optionalObject(node, kMetrics)) {
        cpu = Record::real(*metrics, kCpu);
        peers = Record::truncatedInt(*metrics, kPeers);
    }
    // Example: bandwidth 100, cpu 20.5 and peers 7 give 72.5.
    return bandwidth - cpu - static_cast<double>(peers);
}

std::optional<QJsonObject> NodeScorer::best(const QList<QJsonObject> &nodes)
{
    // The first maximum is what a stable descending sort would put first; scoring has no side
    // effects, so each node is scored once.
    qsizetype bestIndex = -1;
    double bestScore = 0.0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const double s = score(nodes.at(i));
        // The bestIndex check lets the first node win even when every score is negative. The
        // strict > keeps the earlier node on a tie.
        if (bestIndex < 0 || s > bestScore) {
            bestIndex = i;
            bestScore = s;
        }
    }
    if (bestIndex < 0)
        return std::nullopt;
    return nodes.at(bestIndex);
}

QString NodeScorer::countryOf(const QJsonObject &node)
{
    return CountryDisplay::normalizeCode(Record::optionalText(node, kCountry).value_or(QString()));
}

QMap<QString, QList<QJsonObject>> NodeScorer::nodesByCountry(const QList<QJsonObject> &nodes)
{
    // QMap keeps its keys ordered by QString's operator<, which compares character codes, so "_"
    // follows every upper-case letter code.
    QMap<QString, QList<QJsonObject>> groups;
    for (const QJsonObject &node : nodes) {
        QString key = countryOf(node);
        if (key.isEmpty())
            key = kNoCountryKey;
        groups[key].append(node);
    }
    return groups;
}

std::optional<QJsonObject> NodeScorer::bestInCountry(const QList<QJsonObject> &nodes, const QString &code)
{
    // Both sides are normalised, so the caller's code and each node's code are compared in the
    // same form.
    const QString wanted = CountryDisplay::normalizeCode(code);
    QList<QJsonObject> inCountry;
    for (const QJsonObject &node : nodes) {
        if (countryOf(node) == wanted)
            inCountry.append(node);
    }
    return best(inCountry);
}

// Time per call of choosing the best node and of grouping the node list by country, over a list
// of 10,000 nodes shaped like the service's: some with the service's score, most with load figures,
// countries in mixed case, as aliases, or missing.
#include "vpn/node_scorer.h"

#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QList<QJsonObject> makeNodes(int count)
{
    static const char *const countries[] = {"US", "us", " JP ", "JPN", "DE", "GB", "UK", "SG", "HK", "CA",
                                            "FR", "NL", "KR", "AU", "BR", "IN", "TW", "USA", "",  "CH"};
    QRandomGenerator random(20250307);  // the same list on every run
    QList<QJsonObject> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonObject node{{QStringLiteral("id"), QStringLiteral("node-%1").arg(i)},
                         {QStringLiteral("name"), QStringLiteral("Node %1").arg(i)}};
        const char *country = countries[random.bounded(int(std::size(countries)))];
        if (*country)
            node.insert(QStringLiteral("country"), QString::fromLatin1(country));
        if (random.bounded(4) == 0) {
            node.insert(QStringLiteral("score_hint"), random.bounded(1000.0));
        } else {
            node.insert(QStringLiteral("bandwidth_mbps"), random.bounded(2000));
            node.insert(QStringLiteral("metrics"),
                        QJsonObject{{QStringLiteral("cpu_percent"), random.bounded(100.0)},
                                    {QStringLiteral("online_peers"), random.bounded(500.0)}});
        }
        nodes.append(node);
    }
    return nodes;
}

const QList<QJsonObject> &tenThousand()
{
    static const QList<QJsonObject> nodes = makeNodes(10000);
    return nodes;
}

void best(benchmark::State &state)
{
    const QList<QJsonObject> &nodes = tenThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(NodeScorer::best(nodes));
    state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(best)->Unit(benchmark::kMillisecond);

void nodesByCountry(benchmark::State &state)
{
    const QList<QJsonObject> &nodes = tenThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(NodeScorer::nodesByCountry(nodes));
    state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(nodesByCountry)->Unit(benchmark::kMillisecond);

// What the locations page does when a country is picked.
void bestInCountry(benchmark::State &state)
{
    const QList<QJsonObject> &nodes = tenThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(NodeScorer::bestInCountry(nodes, QStringLiteral("usa")));
    state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(bestInCountry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

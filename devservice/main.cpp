// tavrin-devservice: the development service the client, its demo and its tests run against.
#include "account_service.h"
#include "api_routes.h"
#include "database.h"
#include "demo_seed.h"
#include "dev_http_server.h"
#include "device_service.h"
#include "node_catalog.h"
#include "order_service.h"
#include "peer_command_runner.h"
#include "request_log.h"
#include "service_options.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

// Builds the service in order: options, database and node catalog, the services, then the routes
// and the HTTP server. After that it runs the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-devservice"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    // parse gives either the options or a Stop carrying a text and an exit code; exit code 0
    // prints to stdout, any other code prints to stderr.
    const auto parsed = ServiceOptions::parse(QCoreApplication::arguments());
    if (const auto *stop = std::get_if<ServiceOptions::Stop>(&parsed)) {
        (stop->exitCode == 0 ? out : err) << stop->text << Qt::endl;
        return stop->exitCode;
    }
    const ServiceOptions &options = std::get<ServiceOptions>(parsed);

    std::unique_ptr<Database> db;
    std::unique_ptr<NodeCatalog> nodes;
    // Only building the database and the catalog is guarded; their exceptions become a message on
    // stderr and exit code 1.
    try {
        db = std::make_unique<Database>(options.database);
        nodes = std::make_unique<NodeCatalog>(
            options.nodesFile.isEmpty() ? NodeCatalog::builtIn() : NodeCatalog::fromFile(options.nodesFile));
    } catch (const std::exception &error) {
        err << error.what() << Qt::endl;
        return 1;
    }

    AccountService accounts(*db, PasswordHasher(),
                            LoginRateLimiter(options.loginLimit, options.loginWindowSeconds));
    // Demo data is seeded only into a freshly created database.
    if (db->isFresh())
        DemoSeed::apply(*db, accounts);
    const PeerCommandRunner peers(options.ipProgram);
    DeviceService devices(*db, accounts, *nodes, peers);
    OrderService orders(*db, accounts);
    RequestLog log;
    ApiRoutes routes(accounts, devices, orders, log, {options.strict, {}});
    // The observer lambda captures routes by reference, and routes lives in main for as long as
    // the server does.
    DevHttpServer server(routes.router(),
                         [&routes](const IncomingRequest &request) { routes.observe(request); });

    // listen returns the port it bound, or 0 when it could not listen.
    const quint16 port = server.listen(options.host, options.port);
    if (port == 0) {
        err << "cannot listen on " << options.host.toString() << ':' << options.port << Qt::endl;
        return 1;
    }
    // An IPv6 host is put in brackets so the host:port form stays unambiguous, as in [::1]:8080.
    const QString host = options.host.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + options.host.toString() + QLatin1Char(']')
        : options.host.toString();
    // This is set only after listening, because only then is the real port known.
    routes.setFallbackBase(QStringLiteral("http://%1:%2").arg(host).arg(port));
    // The one machine-readable line that scripts and tests wait for.
    out << "listening " << host << ':' << port << Qt::endl;
    return app.exec();
}

/*
 * Turns the command line into ServiceOptions, or into a Stop that carries the text to print and an
 * exit code: 0 for help and 2 for any error. Every option that takes a value has a default except
 * --nodes and --ip-program, which stay empty when not given. --strict is a plain flag.
 */
#include "service_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

bool parseListen(const QString &text, QHostAddress &host, quint16 &port)
{
    // The host is either a bracketed part, so an IPv6 address can contain colons, or a run with no
    // colon; the port is one to five digits after the single colon that follows it.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\[[^\\]]+\\]|[^:]+):([0-9]{1,5})")));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    QString name = m.captured(1);
    // The brackets are removed before parsing, so [::1]:8787 yields ::1.
    if (name.startsWith(QLatin1Char('[')))
        name = name.mid(1, name.size() - 2);
    // localhost is mapped by hand; any other name must parse as a literal IPv4 or IPv6 address, so
    // host names are refused.
    if (name == QLatin1String("localhost"))
        host = QHostAddress::LocalHost;
    else if (!host.setAddress(name))
        return false;
    const int number = m.captured(2).toInt();
    // Five digits allow up to 99999, so 70000 passes the pattern and is refused here; 0 is kept
    // and, per the option's help, means any free port.
    if (number > 65535)
        return false;
    port = quint16(number);
    return true;
}

} // namespace

std::variant<ServiceOptions, ServiceOptions::Stop> ServiceOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Development service for the Tavrin client"));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port to listen on (port 0: any free port)."),
                                    QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8787"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file, or :memory:."),
                                QStringLiteral("file"), QStringLiteral(":memory:"));
    const QCommandLineOption nodes(QStringLiteral("nodes"),
                                   QStringLiteral("JSON file with the nodes (default: built-in demo nodes)."),
                                   QStringLiteral("file"));
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("Record requests and reject unknown members and a "
                                                   "missing JSON content type."));
    const QCommandLineOption loginLimit(QStringLiteral("login-limit"),
                                        QStringLiteral("Failed sign-ins per account or source within the "
                                                       "window before 42901 (0: no limit)."),
                                        QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption loginWindow(QStringLiteral("login-window"),
                                         QStringLiteral("The sign-in rate limit's window in seconds."),
                                         QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption ipProgram(QStringLiteral("ip-program"),
                                       QStringLiteral("The `ip` program used to manage node peers."),
                                       QStringLiteral("path"));
    parser.addOptions({listen, db, nodes, strict, loginLimit, loginWindow, ipProgram});
    // Parse errors are reported before --help is looked at, so an unknown option given together
    // with --help still exits with 2.
    if (!parser.parse(arguments))
        return Stop{parser.errorText() + QLatin1Char('\n') + parser.helpText(), 2};
    if (parser.isSet(QStringLiteral("help")))
        return Stop{parser.helpText(), 0};
    if (!parser.positionalArguments().isEmpty())
        return Stop{QStringLiteral("unexpected argument: ") + parser.positionalArguments().first(), 2};

    ServiceOptions options;
    if (!parseListen(parser.value(listen), options.host, options.port))
        return Stop{QStringLiteral("--listen needs host:port, for example 127.0.0.1:8787"), 2};
    options.database = parser.value(db);
    if (options.database.isEmpty())
        return Stop{QStringLiteral("--db needs a file name or :memory:"), 2};
    options.nodesFile = parser.value(nodes);
    options.strict = parser.isSet(strict);
    bool ok = false;
    // --login-limit accepts 0, which its help text defines as no limit, while --login-window must
    // be at least 1 second.
    options.loginLimit = parser.value(loginLimit).toInt(&ok);
    if (!ok || options.loginLimit < 0)
        return Stop{QStringLiteral("--login-limit needs a whole number of 0 or more"), 2};
    options.loginWindowSeconds = parser.value(loginWindow).toInt(&ok);
    if (!ok || options.loginWindowSeconds <= 0)
        return Stop{QStringLiteral("--login-window needs a positive number of seconds"), 2};
    options.ipProgram = parser.value(ipProgram);
    return options;
}

/*
 * Runs the development service as a child process and talks to it over HTTP from a test. The
 * constructor launches it on loopback port 0 with an in-memory database, sends its error output to
 * a file and reads the first output line to learn the port. m_base stays empty when any step
 * fails, which running() and log() report. call() serialises the body and blocks on the send
 * coroutine through runTask, and the helpers unwrap the reply's data envelope.
 */
#include "support/dev_service_process.h"

#include "support/test_support.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

// The content type is set only with a body and the bearer header only with a token; any method but
// GET and DELETE goes through sendCustomRequest.
QCoro::Task<QJsonObject> send(QNetworkAccessManager &nam, QByteArray method, QUrl url, QByteArray body,
                              QString token)
{
    QNetworkRequest request(url);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8());
    QNetworkReply *reply = method == "GET" ? nam.get(request)
        : method == "DELETE"               ? nam.deleteResource(request)
                                           : nam.sendCustomRequest(request, method, body);
    co_await reply;
    // A reply that is not a JSON object, such as an empty or error body, yields an empty object.
    const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    co_return json;
}

} // namespace

DevServiceProcess::DevServiceProcess(const QStringList &extraArguments, const QString &program)
{
    m_process.setProgram(program);
    // Port 0 lets the system pick a free port, which the service reports on its first output line.
    m_process.setArguments(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                       QStringLiteral("--db"), QStringLiteral(":memory:")}
                           + extraArguments);
    // An unread pipe could fill up and stall the service.
    m_process.setStandardErrorFile(m_logDir.filePath(QStringLiteral("stderr.log")));
    m_process.start();
    // Each early return leaves m_base empty, so running() is false and log() adds its "did not
    // start" line.
    if (!m_process.waitForStarted(10000))
        return;
    // Waits up to 10 s per read until a whole line has arrived.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000))
            return;
    }
    static const QRegularExpression line(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(m_process.readLine()));
    if (m.hasMatch())
        m_base = QStringLiteral("http://127.0.0.1:") + m.captured(1);
}

DevServiceProcess::~DevServiceProcess()
{
    stop();
}

void DevServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // kill follows only when 5 s pass without an exit, and a second wait then collects the
    // process.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QString DevServiceProcess::log() const
{
    QFile f(m_logDir.filePath(QStringLiteral("stderr.log")));
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    return m_base.isEmpty() ? QStringLiteral("did not start: ") + m_process.program() + QLatin1Char('\n') + text
                            : text;
}

QJsonObject DevServiceProcess::call(const QByteArray &method, const QString &path, const QJsonObject &body,
                                   const QString &token)
{
    // An empty object sends no body, so such calls carry no content type either.
    const QByteArray text = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return runTask(send(m_nam, method, QUrl(m_base + path), text, token));
}

QString DevServiceProcess::signIn(const QString &account)
{
    // A refused reply lacks these keys, and the lookups fall through to an empty string.
    return call("POST", QStringLiteral("/api/v1/auth/login"),
                {{QStringLiteral("account"), account}, {QStringLiteral("password"), kDemoPassword}})
        .value(QStringLiteral("data")).toObject().value(QStringLiteral("access_token")).toString();
}

QJsonArray DevServiceProcess::recordedRequests()
{
    return call("GET", QStringLiteral("/dev/requests"))
        .value(QStringLiteral("data")).toObject().value(QStringLiteral("items")).toArray();
}

void DevServiceProcess::clearRecordedRequests()
{
    call("DELETE", QStringLiteral("/dev/requests"));
}

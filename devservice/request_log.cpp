#include "request_log.h"

#include "json_text.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr qsizetype kMaxEntries = 5000;

} // namespace

void RequestLog::record(const IncomingRequest &request, std::optional<bool> tokenValid)
{
    QJsonObject headers;
    for (const auto &h : request.headers) {
        const QString name = QString::fromLatin1(h.first).toLower();
        if (name == QLatin1String("authorization"))
            continue; // never kept: it holds the token
        const QString value = QString::fromLatin1(h.second);
        const QString before = headers.value(name).toString();
        headers.insert(name, before.isEmpty() ? value : before + QStringLiteral(", ") + value);
    }

    QJsonValue authorization = QJsonValue::Null;
    if (request.hasHeader(QByteArrayLiteral("authorization"))) {
        // Only the scheme word is kept, and only when a blank separates it from the rest, so
        // that a header holding a bare token never lands in the log.
        static const QRegularExpression schemeForm(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]{1,20}")));
        const QString value = QString::fromLatin1(request.header(QByteArrayLiteral("authorization")));
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        const QString first = blank < 0 ? QString() : value.left(blank);
        const bool isScheme = schemeForm.match(first).hasMatch();
        authorization = QJsonObject{
            {QStringLiteral("scheme"), isScheme ? first : QString()},
            {QStringLiteral("has_credentials"), isScheme && !value.mid(blank + 1).trimmed().isEmpty()},
            {QStringLiteral("token_valid"), tokenValid.value_or(false)},
        };
    }

    QJsonObject entry{
        {QStringLiteral("seq"), ++m_sequence},     {QStringLiteral("method"), request.method},
        {QStringLiteral("path"), request.rawPath}, {QStringLiteral("query"), request.query},
        {QStringLiteral("headers"), headers},      {QStringLiteral("authorization"), authorization},
    };
    // Passwords are replaced by "***" (member order and the rest of the text stay as sent);
    // a sign-in body that is not even a JSON object is not kept at all.
    static const QSet<QString> secrets{QStringLiteral("password"), QStringLiteral("old_password"),
                                       QStringLiteral("new_password")};
    const QJsonDocument parsed = QJsonDocument::fromJson(request.body);
    if (parsed.isObject()) {
        const QByteArray redacted = JsonText::redactTopLevel(request.body, secrets);
        entry.insert(QStringLiteral("body"), QString::fromUtf8(redacted));
        entry.insert(QStringLiteral("body_json"), QJsonDocument::fromJson(redacted).object());
        entry.insert(QStringLiteral("body_members"),
                     QJsonArray::fromStringList(JsonText::topLevelKeys(request.body)));
    } else if (request.rawPath.startsWith(QLatin1String("/api/v1/auth/")) && !request.body.isEmpty()) {
        entry.insert(QStringLiteral("body"), QStringLiteral("(not a JSON object; not kept)"));
    } else {
        entry.insert(QStringLiteral("body"), QString::fromUtf8(request.body));
    }
    m_items.append(entry);
    while (m_items.size() > kMaxEntries)
        m_items.removeFirst();
}

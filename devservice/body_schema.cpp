/*
 * Checks a raw request body against a list of named members, each either a string or a number, and
 * returns the parsed object. Every failure throws ServiceError with kInvalidInput and a message
 * naming the member at fault.
 */
#include "body_schema.h"

#include "service_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

[[noreturn]] void reject(const QString &message)
{
    throw ServiceError(ServiceError::kInvalidInput, message);
}

} // namespace

QJsonObject BodySchema::check(const QByteArray &body, bool strict) const
{
    // A blank body, whitespace included, is accepted only when the schema has no members, and then
    // it yields an empty object.
    if (body.trimmed().isEmpty()) {
        if (m_members.empty())
            return {};
        reject(QStringLiteral("body must be a JSON object"));
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        reject(QStringLiteral("body must be a JSON object"));
    const QJsonObject object = doc.object();

    // Members are checked in schema order, so the first missing or mistyped one is the one
    // reported.
    for (const Member &member : m_members) {
        const QJsonValue value = object.value(member.name);
        if (value.isUndefined())
            reject(QStringLiteral("missing member \"%1\"").arg(member.name));
        // Number means a JSON number of any value; integers and fractions are both accepted.
        const bool fits = member.kind == Kind::Text ? value.isString() : value.isDouble();
        if (!fits) {
            reject(QStringLiteral("member \"%1\" must be a %2")
                       .arg(member.name,
                            member.kind == Kind::Text ? QStringLiteral("string") : QStringLiteral("number")));
        }
    }
    // Extra members pass unless strict is set. In strict mode a body such as
    // {"account":"a","password":"b","x":1} is refused because of "x".
    if (strict) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (const Member &member : m_members)
                known = known || member.name == it.key();
            if (!known)
                reject(QStringLiteral("unknown member \"%1\"").arg(it.key()));
        }
    }
    return object;
}

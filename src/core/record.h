#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reading members of service records. Records stay JSON objects; these helpers hold the
// shared reading rules so that every caller treats a loosely typed value alike.
namespace Record {

// The text form of a value: a text as is, a number in decimal (integers without a
// fraction), a boolean as "true"/"false"; absent, null, lists and objects give "".
QString textForm(const QJsonValue &value);
inline QString textForm(const QJsonObject &record, const QString &key) { return textForm(record.value(key)); }

// A member typed "text, may be absent": the text, or nullopt when absent or null.
// A value of another type is malformed data and throws MalformedReplyError.
std::optional<QString> optionalText(const QJsonObject &record, const QString &key);
// A required text member: throws MalformedReplyError when absent or not a text.
QString requiredText(const QJsonObject &record, const QString &key);

// A number truncated toward zero; absent or null gives `fallback`. A value that is
// not a number throws MalformedReplyError.
qint64 truncatedInt(const QJsonValue &value, qint64 fallback = 0);
inline qint64 truncatedInt(const QJsonObject &record, const QString &key, qint64 fallback = 0)
{
    return truncatedInt(record.value(key), fallback);
}
// A number as a real; absent or null gives `fallback`; a non-number throws MalformedReplyError.
double real(const QJsonValue &value, double fallback = 0.0);
inline double real(const QJsonObject &record, const QString &key, double fallback = 0.0)
{
    return real(record.value(key), fallback);
}
// Whether a member is present with a non-null value.
inline bool has(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    return !v.isUndefined() && !v.isNull();
}
// A member that is an object, or nullopt when it is anything else (absent, null, a text...).
std::optional<QJsonObject> optionalObject(const QJsonObject &record, const QString &key);

} // namespace Record

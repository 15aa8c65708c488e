/*
 * Shared readers for JSON members of service replies. textForm() renders any scalar as text. The
 * typed readers treat absent or null as the default and throw MalformedReplyError for a value of
 * the wrong JSON type. truncatedInt() also maps non-finite numbers to the fallback and clamps
 * out-of-range ones.
 */
#include "core/record.h"

#include "core/malformed_reply_error.h"

#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

namespace Record {

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers are parsed as exact 64-bit integers: print every digit of them, since
        // toDouble() keeps only 53 bits (a 19-digit order number would lose its tail).
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        // A whole real below 2^53 in magnitude prints with no fraction: 3.0 becomes "3".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(d));
        // The shortest text that reads back as the same number: 12.3, not 12.300000000000001.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Null, absent, arrays and objects have no text form.
    default:
        return QString();
    }
}

std::optional<QString> optionalText(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    // Null counts as absent, so a member sent as null reads the same as one left out.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw MalformedReplyError(QStringLiteral("member '%1' is not a text").arg(key));
    return v.toString();
}

QString requiredText(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    // Null is rejected here as well, since only a text passes.
    if (!v.isString())
        throw MalformedReplyError(QStringLiteral("member '%1' is missing or not a text").arg(key));
    return v.toString();
}

qint64 truncatedInt(const QJsonValue &value, qint64 fallback)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        throw MalformedReplyError(QStringLiteral("a number was expected"));
    const double d = value.toDouble();
    // Infinity or NaN gives the fallback rather than a clamped value.
    if (!std::isfinite(d))
        return fallback;
    // Clamp instead of overflowing the cast for absurd values.
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    // Truncation toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(std::trunc(d));
}

double real(const QJsonValue &value, double fallback)
{
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        throw MalformedReplyError(QStringLiteral("a number was expected"));
    return value.toDouble();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    // Unlike the text readers, a wrong type never throws: a text or an array reads as absent.
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

} // namespace Record

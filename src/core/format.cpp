/*
 * Turns loosely typed service values into display text: dates, days remaining, expiry, prices,
 * per-day rates, byte sizes and elapsed times. Values arrive as QVariant, possibly wrapping a
 * QJsonValue, so each entry point first strips that wrapper with unwrapped, and JSON null then
 * counts as absent. Every date function goes through parseDate, which accepts a QDateTime or a
 * string. For a string it tries strict ISO 8601 on the trimmed text and then a loose
 * year-month-day search, and it returns local time. Unreadable input gives the dash placeholder,
 * 0, true for expiry, or empty text, depending on the function.
 */
#include "core/format.h"

#include "core/variant_number.h"
#include "platform/clock.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString placeholder = QStringLiteral("—");

// The value with a wrapped QJsonValue taken out; JSON null counts as absent (invalid QVariant).
QVariant unwrapped(const QVariant &value)
{
    // The recursive call runs the null check again on the unwrapped value, so a JSON null that
    // converts to a nullptr variant also ends up absent.
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        return unwrapped(value.value<QJsonValue>().toVariant());
    if (value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return {};
    return value;
}

using VariantNumber::isNumber;

// A number truncated toward zero; absent and non-numbers give 0. Reals outside the integer
// range are clamped rather than cast, which would be undefined.
qint64 truncatedNumber(const QVariant &value)
{
    if (!isNumber(value))
        return 0;
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = std::trunc(value.toDouble());
        if (std::isnan(d))
            return 0;
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // Worked example: 1e19 and +infinity both reach this branch and give the largest qint64;
        // exactly -2^63 is representable and passes through the cast below.
        if (d >= limit)
            return std::numeric_limits<qint64>::max();
        if (d < -limit)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(d);
    }
    // Unsigned values above the qint64 maximum are clamped there instead of wrapping to negative.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                  : qint64(u);
    }
    return value.toLongLong();
}

// Pads only up to two characters: 7 becomes "07", while 123 stays "123".
QString twoDigits(qint64 n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// ISO 8601 in the extended form: a date alone, or date and time (separated by T or a blank)
// with optional minutes, seconds, fraction and a Z or numeric offset.
std::optional<QDateTime> parseIso(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[Tt ]([0-9]{2})(?::([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        " ?(?:([Zz])|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // A date with no time part is taken as local midnight.
    if (m.captured(4).isEmpty())
        return QDateTime(date, QTime(0, 0));

    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // Only milliseconds are kept; further digits are dropped, never rounded up into the next second.
    const int msec = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    if (hour == 24 && minute == 0 && second == 0 && msec == 0) {  // 24:00 closes the day
        date = date.addDays(1);
        hour = 0;
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;

    // With Z the time is read as UTC; "+0800", "+08:00" and "+08" all reach the offset branch
    // below, the last with minutes counting as 0.
    if (!m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::UTC).toLocalTime();
    if (!m.captured(9).isEmpty()) {
        const int offsetHours = m.captured(10).toInt();
        const int offsetMinutes = m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const QDateTime at(date, time, Qt::OffsetFromUTC, sign * (offsetHours * 3600 + offsetMinutes * 60));
        return at.toLocalTime();
    }
    // Without Z or an offset, the time is taken as local time.
    return QDateTime(date, time);
}

// A date anywhere in free text ("Valid until 2025/3/7"), as local midnight. Out-of-range
// months and days carry over into the following ones, as calendar arithmetic does.
std::optional<QDateTime> findDate(const QString &text)
{
    static const QRegularExpression loose(QStringLiteral("([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})"));
    const QRegularExpressionMatch m = loose.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    // Worked example: "2025/13/1" gives 2026-01-01, and "2025/3/0" steps back one day to
    // 2025-02-28.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

} // namespace

std::optional<QDateTime> Fmt::parseDate(const QVariant &value)
{
    const QVariant v = unwrapped(value);
    if (v.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        return dt.toLocalTime();
    }
    if (v.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString text = v.toString();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The ISO attempt uses the trimmed text, because its pattern is anchored at both ends; the
    // loose search takes the original text, since it may find the date anywhere.
    if (auto iso = parseIso(trimmed))
        return iso;
    return findDate(text);
}

QString Fmt::date(const QVariant &value, const LocaleId &locale)
{
    const auto dt = parseDate(value);
    if (!dt)
        return placeholder;
    const QDate d = dt->date();
    // The language check is exact, as in CountryDisplay. Worked examples: 2025-03-07 gives
    // "2025年3月7日" in Chinese and "Mar 7, 2025" otherwise.
    if (locale.language == QLatin1String("zh"))
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.day())
        .arg(d.year());
}

QString Fmt::dateTime(const QVariant &value)
{
    const auto dt = parseDate(value);
    if (!dt)
        return placeholder;
    const QDate d = dt->date();
    const QTime t = dt->time();
    // The result is local 24-hour time with no seconds, for example "2025-03-07 09:05".
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(twoDigits(d.month()), twoDigits(d.day()), twoDigits(t.hour()), twoDigits(t.minute()));
}

int Fmt::daysLeft(const QVariant &value)
{
    const auto dt = parseDate(value);
    if (!dt)
        return 0;
    const qint64 msecs = Clock::now().msecsTo(*dt);
    if (msecs < 0)
        return 0;
    // Seconds under a whole minute are dropped before rounding up to days. Worked examples: 25
    // hours left gives 1500/1440 rounded up, which is 2; 30 seconds left gives 0.
    const qint64 minutes = msecs / 60000;
    return static_cast<int>(std::ceil(static_cast<double>(minutes) / 1440.0));
}

bool Fmt::isExpired(const QVariant &value)
{
    const auto dt = parseDate(value);
    if (!dt)
        return true;
    // A date that is unreadable or exactly now counts as expired.
    return !(*dt > Clock::now());
}

QString Fmt::symbol(const QVariant &currency)
{
    const QVariant v = unwrapped(currency);
    // An absent or non-string currency counts as CNY, and any code not listed below also gets "¥";
    // upper-casing makes "usd" match.
    const QString code =
        v.metaType() == QMetaType::fromType<QString>() ? v.toString().toUpper() : QStringLiteral("CNY");
    if (code == QLatin1String("USD"))
        return QStringLiteral("$");
    if (code == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (code == QLatin1String("USDT"))
        return QStringLiteral("₮");
    return QStringLiteral("¥");
}

QString Fmt::price(const QVariant &cents, const QVariant &currency)
{
    const qint64 n = truncatedNumber(unwrapped(cents));
    QString amount;
    // Worked example: -1505 gives "-15.05", and -50 gives "-0.50". The second case goes through
    // the else branch because -50 % 100 is -50, which keeps the sign that n / 100 == 0 would drop.
    if (n % 100 == 0) {
        amount = QString::number(n / 100);
    } else {
        // Integer arithmetic keeps large amounts exact; the magnitude is unsigned so that the
        // smallest qint64 negates safely.
        const quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
        amount = (n < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100)
                 + QLatin1Char('.') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    }
    return symbol(currency) + amount;
}

QString Fmt::perDay(qint64 cents, qint64 days)
{
    if (days <= 0)
        return placeholder;
    // A plain two-decimal number with no currency symbol: 3000 cents over 30 days gives "1.00".
    return QString::number(static_cast<double>(cents) / 100.0 / static_cast<double>(days), 'f', 2);
}

QString Fmt::bytes(const QVariant &value)
{
    const QVariant v = unwrapped(value);
    if (!isNumber(v))
        return {};
    const double n = v.toDouble();
    // Rejects zero, negative values and NaN alike.
    if (!(n > 0))
        return {};
    constexpr double gib = 1073741824.0;
    constexpr double mib = 1048576.0;
    if (n >= gib) {
        const double q = n / gib;
        // Below 10 GB one decimal is shown: 1.5 GiB gives "1.5 GB", while 12.4 GiB gives "12 GB".
        return QString::number(q, 'f', q >= 10 ? 0 : 1) + QStringLiteral(" GB");
    }
    return QString::number(n / mib, 'f', 0) + QStringLiteral(" MB");
}

QString Fmt::clock(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    const qint64 totalHours = duration_cast<hours>(duration).count();
    const qint64 totalMinutes = duration_cast<minutes>(duration).count();
    const qint64 totalSeconds = duration_cast<seconds>(duration).count();
    // Worked example: 3 725 000 ms gives 1 hour, 62 minutes and 3725 seconds, which prints as
    // "01:02:05". Hours do not wrap at 24, so 100 hours prints as "100:00:00".
    return twoDigits(totalHours) + QLatin1Char(':') + twoDigits(totalMinutes - 60 * totalHours)
           + QLatin1Char(':') + twoDigits(totalSeconds - 60 * totalMinutes);
}

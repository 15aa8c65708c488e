#pragma once

#include "core/locale_id.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

// How every screen prints dates, money, data volumes and durations.
//
// The value parameters are loosely typed, as they come out of a service record: a QString, a
// QDateTime, a number, an invalid QVariant for an absent value, or a QJsonValue (it converts to
// QVariant implicitly and is unwrapped here, so `Fmt::date(record.value("expires_at"), ...)`
// works as is). A value of the wrong kind never fails: it yields the placeholder.
class Fmt
{
public:
    Fmt() = delete;

    // A local date-time, or nullopt for an absent, non-text, blank or dateless value.
    static std::optional<QDateTime> parseDate(const QVariant &value);
    // "Mar 7, 2025", or "2025年3月7日" for Chinese in either script; "—" when unreadable.
    static QString date(const QVariant &value, const LocaleId &locale);
    // "2025-03-07 09:05" in every language; "—" when unreadable.
    static QString dateTime(const QVariant &value);
    // Whole days until the moment, rounded up; 0 for a past or unreadable one.
    static int daysLeft(const QVariant &value);
    // True unless the moment is strictly after now; an unreadable value is expired.
    static bool isExpired(const QVariant &value);
    // Currency symbol followed by the amount: "¥30", "$19.99".
    static QString price(const QVariant &cents, const QVariant &currency);
    static QString symbol(const QVariant &currency);
    // The price of one day with two decimals, without a symbol; "—" for no days.
    static QString perDay(qint64 cents, qint64 days);
    // "500 MB", "1.5 GB", "100 GB"; the empty text (no limit) for an absent or non-positive value.
    static QString bytes(const QVariant &value);
    // "01:02:05"; hours run on past 24.
    static QString clock(std::chrono::milliseconds duration);
};

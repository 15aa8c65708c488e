/*
 * Turns the output of `wg show <name> dump` into a status map and reads such maps back. parseDump
 * reads only the first peer line, using field numbers that count from 1. handshakeOk() accepts
 * either the parsed flag or a positive handshake time. wholeNumber() turns numeric status values
 * into qint64, which the handshake wait uses to compare received-byte counts.
 */
#include "vpn/wireguard/tunnel_dump.h"

#include "core/variant_number.h"

#include <QMetaType>
#include <QStringList>

#include <cmath>
#include <limits>

namespace WireGuard {

namespace {

using VariantNumber::isNumber;

// Field numbers count from 1, matching the dump's column order. A field that is not an integer
// gives nullopt. Callers ensure the line has enough fields.
std::optional<qint64> field(const QStringList &fields, int number)
{
    bool ok = false;
    const qint64 value = fields.at(number - 1).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QVariantMap parseDump(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blank lines are dropped before counting, so a trailing line feed is not mistaken for a
        // peer line.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    if (lines.isEmpty())
        return {};
    const QVariantMap noHandshake{{QStringLiteral("handshakeOk"), false}};
    // A single line is the interface line alone: there is no peer, so there is no handshake.
    if (lines.size() == 1)
        return noHandshake;
    const QStringList fields = lines.at(1).split(QLatin1Char('\t'));
    // In wg's peer line, field 5 is the latest handshake and fields 6 and 7 are the received and
    // sent bytes, so fewer than seven fields cannot be read.
    if (fields.size() < 7)
        return noHandshake;

    // A handshake time of 0 means no handshake yet, and an unreadable time is treated the same
    // way.
    const qint64 latestHandshake = field(fields, 5).value_or(0);
    QVariantMap parsed{{QStringLiteral("handshakeOk"), latestHandshake > 0}};
    if (latestHandshake > 0)
        parsed.insert(QStringLiteral("lastHandshakeEpochSec"), latestHandshake);
    if (const auto rx = field(fields, 6))
        parsed.insert(QStringLiteral("rxBytes"), *rx);
    if (const auto tx = field(fields, 7))
        parsed.insert(QStringLiteral("txBytes"), *tx);
    return parsed;
}

bool handshakeOk(const QVariantMap &status)
{
    const QVariant ok = status.value(QStringLiteral("handshakeOk"));
    // Only a real boolean true counts. A string "true" has a different type and does not.
    if (ok.typeId() == QMetaType::Bool && ok.toBool())
        return true;
    // lastHandshake is read only when lastHandshakeEpochSec is missing. A present epoch value of 0
    // therefore does not fall back to lastHandshake.
    const QVariant latest = status.contains(QStringLiteral("lastHandshakeEpochSec"))
        ? status.value(QStringLiteral("lastHandshakeEpochSec"))
        : status.value(QStringLiteral("lastHandshake"));
    return isNumber(latest) && latest.toDouble() > 0;
}

std::optional<qint64> wholeNumber(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // qint64 tops out near 9.22e18, so larger magnitudes, NaN and infinities give nullopt.
        // Otherwise the value is truncated toward zero: 12.9 gives 12 and -12.9 gives -12.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    return value.toLongLong();
}

} // namespace WireGuard

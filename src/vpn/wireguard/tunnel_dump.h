#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Reading the tunnel's state from `wg show <name> dump` (one interface line, then one
// tab-separated line per peer). The dump also prints the private key: it is parsed here and
// never kept, logged or shown.
namespace WireGuard {

// The status keys the dump gives: nothing for an empty dump; `handshakeOk` false for a dump
// without a readable peer line; otherwise `handshakeOk`, `lastHandshakeEpochSec` (only when a
// handshake happened), `rxBytes` and `txBytes` (each only when readable) of the first peer.
QVariantMap parseDump(const QString &text);

// Whether a status record shows a handshake: `handshakeOk` true, or `lastHandshakeEpochSec`
// (or, when that key is missing, `lastHandshake`) a number greater than 0.
bool handshakeOk(const QVariantMap &status);

// A status value as a whole number: numbers are truncated; anything else is absent.
std::optional<qint64> wholeNumber(const QVariant &value);

} // namespace WireGuard

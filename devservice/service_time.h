#pragma once

#include <QDateTime>
#include <QString>

// Moments as the service stores and sends them: UTC, ISO 8601 with a trailing Z.
namespace ServiceTime {
QDateTime now();
QString format(const QDateTime &moment);
QDateTime parse(const QString &text); // invalid for an empty or malformed text
} // namespace ServiceTime

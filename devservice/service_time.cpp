/*
 * Makes, writes and reads the service's UTC moments at whole-second precision.
 */
#include "service_time.h"

#include <QTimeZone>

namespace ServiceTime {

QDateTime now()
{
    QDateTime t = QDateTime::currentDateTimeUtc();
    // Milliseconds are dropped because ISODate text omits them, so a formatted moment parses back
    // equal.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QString format(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QDateTime parse(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

} // namespace ServiceTime

/*
 * Checks the Fmt helpers that read service values and render dates, expiry, prices, data sizes and
 * durations. The values arrive as a QString, QDateTime or QJsonValue inside a QVariant, or as a
 * QJsonValue directly. main() sets the process time zone to a fixed UTC+8 zone before anything
 * reads the time, and init() points Clock at fixedNow before every test function. This keeps
 * local-time and days-left expectations the same on any machine and any day; cleanup() clears the
 * source again. Absent or unreadable input is expected to give "—" for dates, 0 days or expired
 * for expiry, and an empty string for sizes.
 */
#include "core/format.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QTest>

#include <chrono>
#include <ctime>

// Registers LocaleId so date_data can carry it in a column.
Q_DECLARE_METATYPE(LocaleId)

using namespace std::chrono_literals;

namespace {
// All local times below are in this zone (UTC+8 all year, no daylight saving).
constexpr const char *testZone = "Asia/Shanghai";

// Noon UTC, which is 20:00 local in the test zone; every relative row is measured from this
// instant.
const QDateTime fixedNow(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC);

// Stores a QString, not a QByteArray, so these rows take the text route.
QVariant text(const char *s)
{
    return QString::fromUtf8(s);
}
// Wraps the QJsonValue itself in the QVariant, so these rows take the JSON route rather than a
// converted string or number.
QVariant json(const QJsonValue &v)
{
    return QVariant(v);
}
// Builds a wall-clock time in the process zone, so expected values depend on the TZ set in main().
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
// The moment `msecs` away from the fixed now, written as the service writes it.
QVariant isoFromNow(qint64 msecs)
{
    // With milliseconds kept, rows one millisecond apart still differ.
    return fixedNow.addMSecs(msecs).toString(Qt::ISODateWithMs);
}
} // namespace

class TstFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The zone is set in main(), before anything reads the time; make sure it took.
        QCOMPARE(local(2025, 3, 7).offsetFromUtc(), 8 * 3600);
        // A July date at the same offset shows that the zone has no summer shift, which March rows
        // alone would not catch.
        QCOMPARE(local(2025, 7, 1).offsetFromUtc(), 8 * 3600);
    }
    // Runs before each test function, so every row of daysLeft and isExpired measures from
    // fixedNow.
    void init() { Clock::setSource([] { return fixedNow; }); }
    // Handing back an empty source after each function keeps the fixed time from reaching the next
    // one.
    void cleanup() { Clock::setSource({}); }

    void parseDate_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");  // invalid: absent

        QTest::newRow("date alone") << text("2025-03-07") << local(2025, 3, 7);
        QTest::newRow("hour only") << text("2025-03-07T09") << local(2025, 3, 7, 9);
        QTest::newRow("minutes") << text("2025-03-07T09:05") << local(2025, 3, 7, 9, 5);
        QTest::newRow("blank separator") << text("2025-03-07 09:05:30") << local(2025, 3, 7, 9, 5, 30);
        // Digits past milliseconds are cut: .123456 keeps 123 ms.
        QTest::newRow("fraction") << text("2025-03-07T09:05:30.123456") << local(2025, 3, 7, 9, 5, 30, 123);
        // A comma works as the decimal mark, and a short fraction is scaled: ",5" is 500 ms.
        QTest::newRow("short comma fraction") << text("2025-03-07T09:05:30,5") << local(2025, 3, 7, 9, 5, 30, 500);
        // A trailing Z means UTC and is moved into local time: 01:00Z plus 8 hours is 09:00.
        QTest::newRow("Z is an instant") << text("2025-03-07T01:00:00Z") << local(2025, 3, 7, 9);
        QTest::newRow("Z with fraction") << text("2025-03-07T01:00:00.250Z") << local(2025, 3, 7, 9, 0, 0, 250);
        QTest::newRow("Z crosses midnight") << text("2025-03-07T16:30:00Z") << local(2025, 3, 8, 0, 30);
        QTest::newRow("offset +08:00") << text("2025-03-07T09:00:00+08:00") << local(2025, 3, 7, 9);
        QTest::newRow("offset +0800") << text("2025-03-07T09:00:00+0800") << local(2025, 3, 7, 9);
        QTest::newRow("offset +08") << text("2025-03-07T09:00+08") << local(2025, 3, 7, 9);
        // The offset is applied before moving to local time: 00:00 at -05:00 is 05:00Z, which is
        // 13:00 local.
        QTest::newRow("offset -05:00") << text("2025-03-07T00:00:00-05:00") << local(2025, 3, 7, 13);
        // 23:30 at -01:30 is 01:00Z on the next day, which is 09:00 local on 8 March.
        QTest::newRow("offset with minutes") << text("2025-03-07T23:30:00-01:30") << local(2025, 3, 8, 9);
        // A blank before the offset is accepted: 09:00 at +09:00 is 00:00Z, which is 08:00 local.
        QTest::newRow("blank before offset") << text("2025-03-07 09:00:00 +09:00") << local(2025, 3, 7, 8);
        // 24:00 is read as midnight at the start of the next day.
        QTest::newRow("24:00 ends the day") << text("2025-03-07T24:00") << local(2025, 3, 8);
        // Trimmed before the ISO parse: the loose search alone would lose the time.
        QTest::newRow("blanks around an instant") << text("  2025-03-07T01:00:00Z\n") << local(2025, 3, 7, 9);

        // When the ISO parse fails, the first year-month-day group joined by "/" or "-" anywhere
        // in the text is taken, at local midnight.
        QTest::newRow("date inside text") << text("Valid until 2025/3/7") << local(2025, 3, 7);
        QTest::newRow("one-digit month and day") << text("2025-3-7") << local(2025, 3, 7);
        QTest::newRow("first of two dates") << text("from 2024/12/1 to 2025/1/1") << local(2024, 12, 1);
        QTest::newRow("time after a loose date is ignored") << text("2025/03/07 09:05") << local(2025, 3, 7);
        // Out-of-range months and days are carried over rather than rejected: month 13 of 2025 is
        // January 2026.
        QTest::newRow("month 13 rolls into next year") << text("2025/13/7") << local(2026, 1, 7);
        // Month 13 makes the ISO parse fail, so the loose search takes over and carries it the
        // same way.
        QTest::newRow("ISO shape, month out of range") << text("2025-13-07") << local(2026, 1, 7);
        QTest::newRow("day 32 rolls") << text("2025/12/32") << local(2026, 1, 1);
        // 2025 has 28 February days, so day 30 lands two days past them, on 2 March; in leap year
        // 2024 it lands on 1 March.
        QTest::newRow("February 30") << text("2025/2/30") << local(2025, 3, 2);
        QTest::newRow("leap year February 30") << text("2024/2/30") << local(2024, 3, 1);
        // Day 0 is the last day of the month before and month 0 is December of the year before, so
        // the carry also runs backward.
        QTest::newRow("day 0 is the day before") << text("2025/3/0") << local(2025, 2, 28);
        QTest::newRow("month 0 is December before") << text("2025/0/15") << local(2024, 12, 15);

        // A QDateTime value is converted to local time rather than reread as text.
        QTest::newRow("date-time value to local") << QVariant(QDateTime(QDate(2025, 3, 7), QTime(1, 0), Qt::UTC))
                                                  << local(2025, 3, 7, 9);
        QTest::newRow("JSON text") << json(QJsonValue(QStringLiteral("2025-03-07T01:00:00Z"))) << local(2025, 3, 7, 9);

        QTest::newRow("absent") << QVariant() << QDateTime();
        QTest::newRow("empty") << text("") << QDateTime();
        QTest::newRow("blanks") << text(" \t ") << QDateTime();
        QTest::newRow("no date") << text("soon") << QDateTime();
        // The loose search needs a four-digit year, so "999-01-01" yields no date.
        QTest::newRow("three-digit year") << text("999-01-01") << QDateTime();
        // A number is not read as a date, even when its digits spell one.
        QTest::newRow("number") << QVariant(20250307) << QDateTime();
        QTest::newRow("invalid date-time") << QVariant(QDateTime()) << QDateTime();
        QTest::newRow("JSON null") << json(QJsonValue(QJsonValue::Null)) << QDateTime();
        QTest::newRow("JSON undefined") << json(QJsonValue(QJsonValue::Undefined)) << QDateTime();
        QTest::newRow("JSON number") << json(QJsonValue(1741338000)) << QDateTime();
    }
    void parseDate()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = Fmt::parseDate(value);
        // An invalid expected value means the parse must give no value; a valid one means it must
        // give one.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (!parsed)
            return;
        // The result is compared by its local wall-clock date and time, so a value that was the
        // right instant in another time spec would still fail.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->date(), expected.date());
        QCOMPARE(parsed->time(), expected.time());
    }

    void date_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<LocaleId>("locale");
        QTest::addColumn<QString>("expected");

        const LocaleId en = LocaleId::en();
        const LocaleId hans = LocaleId::zhHans();
        const LocaleId hant = LocaleId::zhHant();
        // zh with the TW region but no script still uses the Chinese pattern.
        const LocaleId zhTw{QStringLiteral("zh"), {}, QStringLiteral("TW")};
        // An unsupported language is formatted as English.
        const LocaleId fr{QStringLiteral("fr"), {}, QStringLiteral("FR")};

        QTest::newRow("English") << text("2025-03-07") << en << "Mar 7, 2025";
        QTest::newRow("Simplified") << text("2025-03-07") << hans << "2025年3月7日";
        QTest::newRow("Traditional") << text("2025-03-07") << hant << "2025年3月7日";
        QTest::newRow("zh_TW") << text("2025-03-07") << zhTw << "2025年3月7日";
        QTest::newRow("French falls back to English") << text("2025-03-07") << fr << "Mar 7, 2025";
        // The instant is moved to local time before formatting: 16:30Z is 00:30 on 8 March.
        QTest::newRow("instant, English") << text("2025-03-07T16:30:00Z") << en << "Mar 8, 2025";
        QTest::newRow("instant, Simplified") << text("2025-03-07T16:30:00Z") << hans << "2025年3月8日";
        QTest::newRow("instant, Traditional") << text("2025-03-07T16:30:00Z") << hant << "2025年3月8日";
        QTest::newRow("two-digit day") << text("2025-12-25T10:00:00") << en << "Dec 25, 2025";
        QTest::newRow("two-digit month, Chinese") << text("2025-11-05") << hans << "2025年11月5日";
        QTest::newRow("loose date") << text("Valid until 2025/3/7") << en << "Mar 7, 2025";

        // Checks each English month abbreviation once; the month is zero-padded to two digits so
        // that the text stays in ISO shape.
        const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (int m = 1; m <= 12; ++m) {
            QTest::addRow("month %d", m) << QVariant(QStringLiteral("2024-%1-01").arg(m, 2, 10, QLatin1Char('0')))
                                         << en << QStringLiteral("%1 1, 2024").arg(QLatin1String(months[m - 1]));
        }

        // Unreadable input gives the same dash in English and Simplified, so the dash does not
        // depend on the locale.
        for (const LocaleId &l : {en, hans}) {
            const QByteArray lang = l.language.toLatin1();
            QTest::addRow("absent, %s", lang.constData()) << QVariant() << l << "—";
            QTest::addRow("number, %s", lang.constData()) << QVariant(20250307) << l << "—";
            QTest::addRow("empty, %s", lang.constData()) << text("") << l << "—";
            QTest::addRow("blanks, %s", lang.constData()) << text("   ") << l << "—";
            QTest::addRow("no date, %s", lang.constData()) << text("lifetime") << l << "—";
        }
    }
    void date()
    {
        QFETCH(QVariant, value);
        QFETCH(LocaleId, locale);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::date(value, locale), expected);
    }

    void dateTime_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // The pattern is year-month-day then hours:minutes in 24-hour time, all in local time.
        QTest::newRow("local date-time") << QVariant(local(2025, 3, 7, 9, 5)) << "2025-03-07 09:05";
        QTest::newRow("every part padded") << text("2025-01-02T03:04:59") << "2025-01-02 03:04";
        // Seconds are dropped, never rounded into the minute: 09:05:59.999 stays 09:05.
        QTest::newRow("seconds dropped, not rounded") << text("2025-03-07T09:05:59.999") << "2025-03-07 09:05";
        QTest::newRow("afternoon in 24 hours") << text("2025-03-07T23:59:00") << "2025-03-07 23:59";
        // 16:00Z on 31 December is midnight local time, so the date rolls into the next year.
        QTest::newRow("instant shown in local time") << text("2025-12-31T16:00:00Z") << "2026-01-01 00:00";
        QTest::newRow("date alone") << text("2025-03-07") << "2025-03-07 00:00";
        // Year 999 keeps three digits; only the month, day, hour and minute are padded.
        QTest::newRow("year not padded") << QVariant(local(999, 1, 2, 3, 4)) << "999-01-02 03:04";
        QTest::newRow("absent") << QVariant() << "—";
        QTest::newRow("unreadable") << text("yesterday") << "—";
    }
    void dateTime()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::dateTime(value), expected);
    }

    void daysLeft_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");

        // The count is whole minutes ahead, with seconds dropped, divided by 1440 and rounded up;
        // past and unreadable values give 0. For example, 1441 minutes is just over one day and
        // rounds up to 2.
        QTest::newRow("now") << isoFromNow(0) << 0;
        QTest::newRow("30 seconds ahead") << isoFromNow(30'000) << 0;
        QTest::newRow("59.999 seconds ahead") << isoFromNow(59'999) << 0;
        QTest::newRow("1 minute ahead") << isoFromNow(60'000) << 1;
        QTest::newRow("exactly 1440 minutes ahead") << isoFromNow(1440 * 60'000LL) << 1;
        // Fractions of a minute are dropped before dividing.
        QTest::newRow("1440 minutes 59 seconds ahead") << isoFromNow(1440 * 60'000LL + 59'000) << 1;
        QTest::newRow("1441 minutes ahead") << isoFromNow(1441 * 60'000LL) << 2;
        QTest::newRow("30 days ahead") << isoFromNow(30 * 86'400'000LL) << 30;
        QTest::newRow("date-time value") << QVariant(fixedNow.addDays(3)) << 3;
        QTest::newRow("1 second ago") << isoFromNow(-1000) << 0;
        QTest::newRow("a year ago") << isoFromNow(-365 * 86'400'000LL) << 0;
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("unreadable") << text("never") << 0;
        // Local midnight of 9 March is 8 March 16:00 UTC, 28 hours after now.
        QTest::newRow("local date alone") << text("2025-03-09") << 2;
    }
    void daysLeft()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QCOMPARE(Fmt::daysLeft(value), expected);
    }

    void isExpired_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");

        // Anything unreadable counts as expired; a readable time is expired when it is at or
        // before now.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("unreadable") << text("n/a") << true;
        QTest::newRow("JSON null") << json(QJsonValue(QJsonValue::Null)) << true;
        QTest::newRow("equal to now") << isoFromNow(0) << true;
        // 20:00 at +08:00 is 12:00Z, exactly fixedNow, so the comparison is by instant, not by the
        // written wall-clock time.
        QTest::newRow("equal to now, other zone") << text("2025-03-07T20:00:00+08:00") << true;
        // One millisecond ahead is enough, so the comparison keeps milliseconds.
        QTest::newRow("1 ms ahead") << isoFromNow(1) << false;
        QTest::newRow("1 second ago") << isoFromNow(-1000) << true;
        QTest::newRow("next year") << text("2026-01-01") << false;
        QTest::newRow("date-time value ahead") << QVariant(fixedNow.addSecs(1)) << false;
    }
    void isExpired()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QCOMPARE(Fmt::isExpired(value), expected);
    }

    void price_data()
    {
        QTest::addColumn<QVariant>("cents");
        QTest::addColumn<QVariant>("currency");
        QTest::addColumn<QString>("expected");

        // The amount is cents divided by 100, written after the currency symbol, with no decimals
        // when whole and two decimals otherwise.
        QTest::newRow("CNY whole") << QVariant(3000) << text("CNY") << "¥30";
        QTest::newRow("USD cents") << QVariant(1999) << text("USD") << "$19.99";
        QTest::newRow("USDT trailing zero") << QVariant(2990) << text("USDT") << "₮29.90";
        QTest::newRow("EUR") << QVariant(500) << text("EUR") << "€5";
        QTest::newRow("both absent") << QVariant() << QVariant() << "¥0";
        QTest::newRow("lower-case code") << QVariant(1000) << text("usd") << "$10";
        // An unknown or missing code falls back to the yuan sign rather than failing.
        QTest::newRow("other code") << QVariant(1050) << text("GBP") << "¥10.50";
        QTest::newRow("absent currency") << QVariant(1999) << QVariant() << "¥19.99";
        QTest::newRow("single cents") << QVariant(5) << text("CNY") << "¥0.05";
        // 12345678900 cents needs more than 32 bits, so the amount must be read as a 64-bit value.
        QTest::newRow("large whole") << QVariant(qint64(123456789) * 100) << text("CNY") << "¥123456789";
        // A real number of cents is first cut toward zero: 1999.9 becomes 1999, which is $19.99,
        // and 2999.99 becomes 2999.
        QTest::newRow("real truncated") << QVariant(1999.9) << text("USD") << "$19.99";
        QTest::newRow("real whole") << QVariant(3000.0) << text("CNY") << "¥30";
        QTest::newRow("real just below whole") << QVariant(2999.99) << text("CNY") << "¥29.99";
        // -150.7 is cut to -150, and the minus sign comes after the symbol: ¥-1.50.
        QTest::newRow("negative real toward zero") << QVariant(-150.7) << text("CNY") << "¥-1.50";
        QTest::newRow("JSON number and code") << json(QJsonValue(2990)) << json(QJsonValue(QStringLiteral("usdt")))
                                              << "₮29.90";
        // JSON nulls read as zero cents with the default symbol.
        QTest::newRow("JSON nulls") << json(QJsonValue(QJsonValue::Null)) << json(QJsonValue(QJsonValue::Null))
                                    << "¥0";
    }
    void price()
    {
        QFETCH(QVariant, cents);
        QFETCH(QVariant, currency);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::price(cents, currency), expected);
    }

    void symbol_data()
    {
        QTest::addColumn<QVariant>("currency");
        QTest::addColumn<QString>("expected");

        // The code is matched whole and in any case against CNY, USD, EUR and USDT; a near miss
        // such as USDC, an empty code or an absent one gives the yuan sign.
        QTest::newRow("absent") << QVariant() << "¥";
        QTest::newRow("CNY") << text("CNY") << "¥";
        QTest::newRow("USD") << text("USD") << "$";
        QTest::newRow("usd") << text("usd") << "$";
        QTest::newRow("EUR") << text("EUR") << "€";
        QTest::newRow("Usdt") << text("Usdt") << "₮";
        QTest::newRow("JPY") << text("JPY") << "¥";
        QTest::newRow("USDC is not USDT") << text("USDC") << "¥";
        QTest::newRow("empty") << text("") << "¥";
    }
    void symbol()
    {
        QFETCH(QVariant, currency);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::symbol(currency), expected);
    }

    void perDay_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("expected");

        // The result is cents per day written in whole units with two decimals: 2990 over 90 is
        // 33.2 cents, which is 0.33.
        QTest::newRow("30 over 30") << qint64(3000) << qint64(30) << "1.00";
        QTest::newRow("29.90 over 90") << qint64(2990) << qint64(90) << "0.33";
        // 2000 over 3 is 666.67 cents, which is rounded to 6.67 rather than cut to 6.66.
        QTest::newRow("rounds up") << qint64(2000) << qint64(3) << "6.67";
        QTest::newRow("one cent a day") << qint64(1) << qint64(1) << "0.01";
        QTest::newRow("free") << qint64(0) << qint64(7) << "0.00";
        // Zero or negative days give the dash, so no division by zero takes place.
        QTest::newRow("zero days") << qint64(3000) << qint64(0) << "—";
        QTest::newRow("negative days") << qint64(3000) << qint64(-1) << "—";
    }
    void perDay()
    {
        QFETCH(qint64, cents);
        QFETCH(qint64, days);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::perDay(cents, days), expected);
    }

    void bytes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        // Binary units: an "MB" here is 2^20 bytes and a "GB" is 2^30 bytes.
        const qint64 mib = 1048576;
        const qint64 gib = 1073741824;
        // Below 1 GB the size is shown in whole MB; from 1 GB up to 10 GB it is shown in GB with
        // one decimal; from 10 GB it is shown in whole GB.
        QTest::newRow("500 MB") << QVariant(500 * mib) << "500 MB";
        QTest::newRow("1.5 GB real") << QVariant(1.5 * gib) << "1.5 GB";
        QTest::newRow("2 GB one decimal") << QVariant(2 * gib) << "2.0 GB";
        QTest::newRow("100 GB") << QVariant(100 * gib) << "100 GB";
        QTest::newRow("exactly 1 GB") << QVariant(gib) << "1.0 GB";
        QTest::newRow("exactly 10 GB") << QVariant(10 * gib) << "10 GB";
        QTest::newRow("exactly 1 MB") << QVariant(mib) << "1 MB";
        // One byte rounds to 0 MB, and one byte short of 1 GB is 1023.999 MB, shown as 1024 MB, so
        // the MB figure is rounded, not cut.
        QTest::newRow("one byte") << QVariant(1) << "0 MB";
        QTest::newRow("just below 1 GB") << QVariant(gib - 1) << "1024 MB";
        // 5 * 1024 is an int, but multiplying it by the qint64 gib keeps the product 64-bit: 5120
        // GB.
        QTest::newRow("beyond 32 bits") << QVariant(5 * 1024 * gib) << "5120 GB";
        QTest::newRow("JSON number") << json(QJsonValue(double(3 * gib))) << "3.0 GB";
        // Zero, negative, absent and null sizes give an empty string, not the dash used for dates.
        QTest::newRow("zero") << QVariant(0) << "";
        QTest::newRow("negative") << QVariant(-5) << "";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("JSON null") << json(QJsonValue(QJsonValue::Null)) << "";
    }
    void bytes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::bytes(value), expected);
    }

    void clock_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("expected");

        // Hours, minutes and seconds, each at least two digits: 3725 s is 1 h, 2 min and 5 s.
        QTest::newRow("3725 seconds") << qint64(3725'000) << "01:02:05";
        // Hours keep counting past 24 instead of wrapping into days.
        QTest::newRow("100 hours, not wrapped") << qint64(100 * 3600'000LL) << "100:00:00";
        QTest::newRow("24 hours") << qint64(24 * 3600'000LL) << "24:00:00";
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // Leftover milliseconds are dropped: 59.999 s shows 59.
        QTest::newRow("fraction of a second dropped") << qint64(59'999) << "00:00:59";
        QTest::newRow("last second of a day") << qint64(86'399'000) << "23:59:59";
    }
    void clock()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::clock(std::chrono::milliseconds(msecs)), expected);
    }

    // std::chrono::seconds converts to milliseconds without loss, so the same function accepts
    // seconds.
    void clockTakesSeconds() { QCOMPARE(Fmt::clock(3725s), QStringLiteral("01:02:05")); }

    // Records hand their members over as QJsonValue.
    void takesJsonValuesDirectly()
    {
        const QJsonValue when(QStringLiteral("2025-03-07"));
        QCOMPARE(Fmt::date(when, LocaleId::en()), QStringLiteral("Mar 7, 2025"));
        QCOMPARE(Fmt::price(QJsonValue(1999), QJsonValue(QStringLiteral("USD"))), QStringLiteral("$19.99"));
        // A default-constructed QJsonValue is null and gives the same empty text as the JSON null
        // row.
        QCOMPARE(Fmt::bytes(QJsonValue()), QString());
    }
};

// A hand-written main is used rather than the QTest macro, so the zone can be set before
// QCoreApplication exists.
int main(int argc, char **argv)
{
    // Before any time computation: the local-time cases are written for this zone.
    qputenv("TZ", testZone);
    // tzset makes the C library reread TZ; setting the variable alone does not update the
    // library's zone.
    tzset();
    QCoreApplication app(argc, argv);
    TstFormat test;
    // qExec runs the private slots, with init and cleanup around each test function.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_format.moc"

// The shell's membership words (sidebar card title and subtitle, top bar pill) for each kind of
// subscription record, in the three languages, against a fixed clock.
#include "features/home/membership_summary.h"
#include "platform/clock.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Noon UTC on a fixed day. Every expires_at below is measured against it, and each subtitle's date
// and day count follow from it.
const QDateTime fixedNow(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC);

QJsonObject activeUntil(const QString &expiresAt)
{
    return {{QStringLiteral("status"), QStringLiteral("active")}, {QStringLiteral("expires_at"), expiresAt}};
}

} // namespace

class TestMembershipSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setSource([] { return fixedNow; }); }
    void cleanup() { Clock::setSource({}); }

    // Each row gives the locale, whether a record exists, the record, then the expected status
    // with the title and subtitle shown for it.
    void describe_data()
    {
        QTest::addColumn<LocaleId>("locale");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<MemberStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");

        const LocaleId en = LocaleId::en();
        const LocaleId zh = LocaleId::zhHans();
        const LocaleId hant = LocaleId::zhHant();

        // Without a record, each locale shows its own no-membership wording for both texts.
        QTest::newRow("en, none") << en << false << QJsonObject() << MemberStatus::none << "No Premium"
                                  << "Get Premium";
        QTest::newRow("zh, none") << zh << false << QJsonObject() << MemberStatus::none << "未开通会员"
                                  << "立即开通";
        QTest::newRow("zh_Hant, none") << hant << false << QJsonObject() << MemberStatus::none << "未開通會員"
                                       << "立即開通";

        // Six days before the fixed clock, so the record is expired even though its status says
        // active.
        const QJsonObject lapsed = activeUntil(QStringLiteral("2025-03-01T12:00:00Z"));
        QTest::newRow("en, expired") << en << true << lapsed << MemberStatus::expired << "Premium expired"
                                     << "Get Premium";
        QTest::newRow("zh_Hant, expired") << hant << true << lapsed << MemberStatus::expired << "會員已到期"
                                          << "立即開通";
        // A status other than "active" ends the membership whatever the date says.
        QTest::newRow("en, cancelled with a future date")
            << en << true
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("cancelled")},
                           {QStringLiteral("expires_at"), QStringLiteral("2025-04-01T12:00:00Z")}}
            << MemberStatus::expired << "Premium expired" << "Get Premium";

        // Exactly five days ahead of the fixed clock gives a count of 5, with the expiry date
        // written in each locale's format. In the later rows, 23 hours left shows as 1 day and 30
        // seconds left as 0 days, both still active.
        const QJsonObject fiveDays = activeUntil(QStringLiteral("2025-03-12T12:00:00Z"));
        QTest::newRow("en, five days") << en << true << fiveDays << MemberStatus::active
                                       << "5 days of Premium left" << "Expires Mar 12, 2025";
        QTest::newRow("zh, five days") << zh << true << fiveDays << MemberStatus::active << "会员剩余 5 天"
                                       << "2025年3月12日 到期";
        QTest::newRow("zh_Hant, five days") << hant << true << fiveDays << MemberStatus::active
                                            << "會員剩餘 5 天" << "2025年3月12日 到期";
        // English has no singular here.
        QTest::newRow("en, less than a day")
            << en << true << activeUntil(QStringLiteral("2025-03-08T11:00:00Z")) << MemberStatus::active
            << "1 days of Premium left" << "Expires Mar 8, 2025";
        // Still in force, but less than a minute of it left.
        QTest::newRow("en, ends within the minute")
            << en << true << activeUntil(QStringLiteral("2025-03-07T12:00:30Z")) << MemberStatus::active
            << "0 days of Premium left" << "Expires Mar 7, 2025";
    }

    void describe()
    {
        QFETCH(LocaleId, locale);
        QFETCH(bool, hasRecord);
        QFETCH(QJsonObject, record);
        QFETCH(MemberStatus, status);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);

        // The catalogue is owned here and passed by reference, with the locale passed beside it.
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(locale);
        // std::optional(record) deduces optional<QJsonObject>, which gives both branches of the
        // conditional one type with nullopt.
        const auto texts = MembershipSummary::describe(hasRecord ? std::optional(record) : std::nullopt, *l10n,
                                                       locale);
        QCOMPARE(texts.status, status);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.subtitle, subtitle);
    }

    // Without a session the summary reads as no membership, and follows the catalogue it is given.
    void followsTheCatalogue()
    {
        const std::unique_ptr<AppLocalizations> en = lookupAppLocalizations(LocaleId::en());
        const std::unique_ptr<AppLocalizations> hant = lookupAppLocalizations(LocaleId::zhHant());
        // A default-constructed summary has no subscription record, so its status reads none;
        // setting a locale name and a catalogue is enough to produce texts.
        MembershipSummary summary;
        summary.setLocaleName(QStringLiteral("en"));
        summary.setL10n(en.get());
        QCOMPARE(summary.status(), QStringLiteral("none"));
        QCOMPARE(summary.title(), QStringLiteral("No Premium"));

        // Only the catalogue changes here while the locale name stays en, and title and subtitle
        // update without any further call.
        summary.setL10n(hant.get());
        QCOMPARE(summary.title(), QStringLiteral("未開通會員"));
        QCOMPARE(summary.subtitle(), QStringLiteral("立即開通"));
    }
};

QTEST_GUILESS_MAIN(TestMembershipSummary)
#include "tst_membership_summary.moc"

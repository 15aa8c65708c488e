/*
 * Turns the Session's subscription record into the shell's membership texts. describe picks the
 * status with memberStatusOf and fills the title and subtitle from the catalogue. The object
 * recomputes these in update whenever the session, catalogue or locale name is set, or the Session
 * signals a change, and it announces only real differences.
 */
#include "features/home/membership_summary.h"

#include "core/format.h"

MembershipSummary::Texts MembershipSummary::describe(const std::optional<QJsonObject> &subscription,
                                                     const AppLocalizations &l10n, const LocaleId &locale)
{
    Texts texts;
    texts.status = memberStatusOf(subscription);
    switch (texts.status) {
    case MemberStatus::active: {
        // memberStatusOf gives active only for a present record, so the optional holds a value
        // here.
        const QJsonValue expiresAt = subscription->value(QStringLiteral("expires_at"));
        texts.title = l10n.daysLeft(Fmt::daysLeft(expiresAt));
        texts.subtitle = l10n.expiresOn(Fmt::date(expiresAt, locale));
        break;
    }
    case MemberStatus::expired:
        texts.title = l10n.membershipExpired();
        texts.subtitle = l10n.membershipCallToAction();
        break;
    case MemberStatus::none:
        texts.title = l10n.membershipNone();
        texts.subtitle = l10n.membershipCallToAction();
        break;
    }
    return texts;
}

QString MembershipSummary::statusName(MemberStatus status)
{
    switch (status) {
    case MemberStatus::active:
        return QStringLiteral("active");
    case MemberStatus::expired:
        return QStringLiteral("expired");
    case MemberStatus::none:
        break;
    }
    return QStringLiteral("none");
}

MembershipSummary::MembershipSummary(QObject *parent) : QObject(parent) {}

MembershipSummary::~MembershipSummary() = default;

void MembershipSummary::setSession(Session *session)
{
    if (m_session == session)
        return;
    // The old session's connections are dropped first, so a replaced session no longer triggers
    // update.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (session)
        connect(session, &Session::changed, this, &MembershipSummary::update);
    Q_EMIT sessionChanged();
    update();
}

void MembershipSummary::setL10n(AppLocalizations *l10n)
{
    if (m_l10n == l10n)
        return;
    m_l10n = l10n;
    Q_EMIT l10nChanged();
    update();
}

void MembershipSummary::setLocaleName(const QString &name)
{
    if (m_localeName == name)
        return;
    m_localeName = name;
    Q_EMIT localeNameChanged();
    update();
}

void MembershipSummary::update()
{
    Texts texts;
    // Without a catalogue the texts stay at their defaults: status none, and an empty title and
    // subtitle.
    if (m_l10n) {
        const std::optional<QJsonObject> subscription = m_session ? m_session->subscription() : std::nullopt;
        texts = describe(subscription, *m_l10n, LocaleId::parse(m_localeName));
    }
    // Only a change of what is shown reaches the views.
    if (texts == m_texts)
        return;
    m_texts = texts;
    Q_EMIT summaryChanged();
}

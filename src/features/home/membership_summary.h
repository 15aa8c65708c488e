#pragma once

#include "core/locale_id.h"
#include "core/session.h"
#include "features/home/member_status.h"
#include "l10n/app_localizations.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

// The signed-in user's membership in the words of the shell: the title of the sidebar card and
// the membership pill ("5 days of Premium left", "Premium expired", "No Premium") and the card's
// subtitle (the expiry date, or the call to action). It follows the Session's subscription record
// alone: other changes of the Session leave it, and whatever shows it, untouched.
class MembershipSummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(AppLocalizations *l10n READ l10n WRITE setL10n NOTIFY l10nChanged)
    // The locale for dates, such as VpnApp.localeName ("en", "zh_Hans", "zh_Hant").
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)
    // "none", "expired" or "active".
    Q_PROPERTY(QString status READ status NOTIFY summaryChanged)
    Q_PROPERTY(bool active READ active NOTIFY summaryChanged)
    Q_PROPERTY(QString title READ title NOTIFY summaryChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY summaryChanged)

public:
    struct Texts
    {
        MemberStatus status = MemberStatus::none;
        QString title;
        QString subtitle;
        bool operator==(const Texts &) const = default;
    };

    // The texts for a subscription record (absent when the user has none).
    static Texts describe(const std::optional<QJsonObject> &subscription, const AppLocalizations &l10n,
                          const LocaleId &locale);
    static QString statusName(MemberStatus status);

    explicit MembershipSummary(QObject *parent = nullptr);
    ~MembershipSummary() override;

    Session *session() const { return m_session; }
    void setSession(Session *session);
    AppLocalizations *l10n() const { return m_l10n; }
    void setL10n(AppLocalizations *l10n);
    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);

    QString status() const { return statusName(m_texts.status); }
    bool active() const { return m_texts.status == MemberStatus::active; }
    QString title() const { return m_texts.title; }
    QString subtitle() const { return m_texts.subtitle; }

Q_SIGNALS:
    void sessionChanged();
    void l10nChanged();
    void localeNameChanged();
    void summaryChanged();

private:
    void update();

    QPointer<Session> m_session;
    QPointer<AppLocalizations> m_l10n;
    QString m_localeName;
    Texts m_texts;
};

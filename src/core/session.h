/*
 * Declares Session, the QObject that exposes the sign-in state to QML through five read-only
 * properties that share one notify signal, changed().
 */
#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <optional>

class ApiClient;

// The signed-in state: whether it is still being restored, and the signed-in user's record.
// Listeners are told after each change through changed().
class Session : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool bootstrapping READ bootstrapping NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY changed)
    Q_PROPERTY(QVariantMap subscription READ subscriptionMap NOTIFY changed)
    Q_PROPERTY(QString apiBase READ apiBase NOTIFY changed)
public:
    explicit Session(ApiClient &api, QObject *parent = nullptr);

    bool bootstrapping() const { return m_bootstrapping; }
    bool signedIn() const { return m_user.has_value(); }
    const std::optional<QJsonObject> &user() const { return m_user; }
    // The user's `subscription` member when it is an object.
    std::optional<QJsonObject> subscription() const;
    QString apiBase() const;

    // Ends with bootstrapping false whether or not the restore succeeded; a failure to discard the
    // token is rethrown afterwards.
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> login(QString account, QString password);
    QCoro::Task<void> register_(QString email, QString password, QString displayName);
    QCoro::Task<void> logout();
    QCoro::Task<void> refreshUser();
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<void> setApiBaseOverride(std::optional<QString> text);

    ApiClient &api() const { return m_api; }

Q_SIGNALS:
    // Emitted after every state change, including a change of bootstrapping alone, so QML rereads
    // all five properties each time.
    void changed();

private:
    // QVariantMap forms for QML: empty when there is no user, or when the user has no subscription
    // object.
    QVariantMap userMap() const;
    QVariantMap subscriptionMap() const;
    QCoro::Task<void> completeSignIn(QJsonObject reply);

    // Held by reference, so the ApiClient has to outlive the Session.
    ApiClient &m_api;
    // Empty when signed out; set from the sign-in reply or from GET /api/v1/user.
    std::optional<QJsonObject> m_user;
    // Starts true, so the interface shows the restoring state before bootstrap() has run.
    bool m_bootstrapping = true;
};

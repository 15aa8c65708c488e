#pragma once

#include "core/session.h"
#include "l10n/app_localizations.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <memory>

// The state of the sign-in page: the three typed texts, the mode (sign in or register), whether an
// operation runs, whether the password is hidden, the error line and the logo taps that open the
// endpoint editor. The page binds its fields to it and shows what it holds; the model hands the
// work to the Session and never navigates: a signed-in Session makes the gate replace the page.
class LoginPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session *session READ session WRITE setSession NOTIFY sessionChanged)
    // The catalogue in force; the page binds it to VpnApp.l10n so the texts follow the language.
    Q_PROPERTY(AppLocalizations *l10n READ l10n WRITE setL10n NOTIFY textsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY nicknameChanged)
    Q_PROPERTY(bool registering READ registering NOTIFY registeringChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    // The error line's text; empty when there is no error line.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int logoTaps READ logoTaps NOTIFY logoTapsChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY textsChanged)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY textsChanged)
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY textsChanged)

public:
    // Taps on the logo that open the endpoint editor.
    static constexpr int kTapsToOpenEditor = 7;

    explicit LoginPageModel(QObject *parent = nullptr);
    ~LoginPageModel() override;

    Session *session() const { return m_session; }
    void setSession(Session *session);
    AppLocalizations *l10n() const { return m_l10n; }
    void setL10n(AppLocalizations *l10n);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname);

    bool registering() const { return m_registering; }
    bool busy() const { return m_busy; }
    bool obscured() const { return m_obscured; }
    QString error() const { return m_error; }
    int logoTaps() const { return m_logoTaps; }

    QString title() const;
    QString subtitle() const;
    QString submitLabel() const;
    QString switchLabel() const;
    // Shown under the password only while registering; empty otherwise.
    QString passwordHint() const;

    // Signs in or registers with what was typed; does nothing while an operation runs.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void switchMode();
    Q_INVOKABLE void toggleObscured();
    Q_INVOKABLE void tapLogo();

Q_SIGNALS:
    void sessionChanged();
    void textsChanged();
    void emailChanged();
    void passwordChanged();
    void nicknameChanged();
    void registeringChanged();
    void busyChanged();
    void obscuredChanged();
    void errorChanged();
    void logoTapsChanged();
    // The seventh tap on the logo: the page opens the endpoint editor.
    void editorRequested();

private:
    // The session operation, finished on the page only while it still exists.
    static QCoro::Task<void> run(QPointer<LoginPageModel> page, QPointer<Session> session, bool registering,
                                 QString email, QString password, QString nickname);
    const AppLocalizations &catalogue() const;
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<Session> m_session;
    QPointer<AppLocalizations> m_l10n;
    mutable std::unique_ptr<AppLocalizations> m_fallbackL10n;
    QString m_email;
    QString m_password;
    QString m_nickname;
    bool m_registering = false;
    bool m_busy = false;
    bool m_obscured = true;
    QString m_error;
    int m_logoTaps = 0;
};

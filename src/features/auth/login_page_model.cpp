/*
 * Holds the sign-in page's typed fields and flags and turns a submit into one Session call. submit
 * checks the trimmed address and the password, marks the model busy, clears the error and starts
 * run, whose task it does not await. run holds only guarded pointers, so it reports a failure and
 * clears busy only while the model still exists. Success shows through the Session itself. Texts
 * come from the bound catalogue, or else from a fallback one built on first use.
 */
#include "features/auth/login_page_model.h"

#include "core/errors.h"

LoginPageModel::LoginPageModel(QObject *parent) : QObject(parent) {}

LoginPageModel::~LoginPageModel() = default;

void LoginPageModel::setSession(Session *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void LoginPageModel::setL10n(AppLocalizations *l10n)
{
    if (m_l10n == l10n)
        return;
    m_l10n = l10n;
    Q_EMIT textsChanged();
}

void LoginPageModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void LoginPageModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void LoginPageModel::setNickname(const QString &nickname)
{
    if (m_nickname == nickname)
        return;
    m_nickname = nickname;
    Q_EMIT nicknameChanged();
}

const AppLocalizations &LoginPageModel::catalogue() const
{
    if (m_l10n)
        return *m_l10n;
    // Not bound to the root's catalogue (a model made outside the window): the interface's
    // default language.
    if (!m_fallbackL10n)
        m_fallbackL10n = lookupAppLocalizations(LocaleId::zhHans());
    // The fallback is built once and kept in the mutable member, so later reads, even through
    // const getters, return the same object until a bound catalogue takes priority.
    return *m_fallbackL10n;
}

QString LoginPageModel::title() const
{
    return m_registering ? catalogue().registerTitle() : catalogue().loginTitle();
}

QString LoginPageModel::subtitle() const
{
    return catalogue().loginSubtitle();
}

QString LoginPageModel::submitLabel() const
{
    return m_registering ? catalogue().registerSubmit() : catalogue().signInSubmit();
}

QString LoginPageModel::switchLabel() const
{
    return m_registering ? catalogue().switchToSignIn() : catalogue().switchToRegister();
}

QString LoginPageModel::passwordHint() const
{
    return m_registering ? catalogue().passwordHint() : QString();
}

void LoginPageModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LoginPageModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void LoginPageModel::submit()
{
    // Busy stays set until run finishes, so a second click cannot start a second operation.
    if (m_busy)
        return;
    // The address is trimmed; the password is taken exactly as typed, so one of blanks counts.
    const QString email = m_email.trimmed();
    if (email.isEmpty() || m_password.isEmpty()) {
        setError(catalogue().loginEmptyFieldsError());
        return;
    }
    // With no session the fields pass the check but nothing starts, and busy stays false.
    if (!m_session)
        return;
    setBusy(true);
    setError(QString());
    // The texts are passed by value, so the coroutine keeps its own copies after submit returns
    // and later typing does not reach it.
    run(this, m_session, m_registering, email, m_password, m_nickname.trimmed());
}

QCoro::Task<void> LoginPageModel::run(QPointer<LoginPageModel> page, QPointer<Session> session, bool registering,
                                      QString email, QString password, QString nickname)
{
    std::exception_ptr failure;
    try {
        if (registering) {
            co_await session->register_(email, password, nickname);
        } else {
            co_await session->login(email, password);
        }
    } catch (...) {
        // The failure is only captured here so that the page's existence can be checked before
        // anything touches it.
        failure = std::current_exception();
    }
    // A page that went away meanwhile (the gate showed the shell) hears nothing.
    if (!page)
        co_return;
    if (failure)
        page->setError(friendlyError(page->catalogue(), failure));
    // Busy is cleared for both outcomes; after a success the error stays empty, as submit left it.
    page->setBusy(false);
}

void LoginPageModel::switchMode()
{
    m_registering = !m_registering;
    setError(QString());
    Q_EMIT registeringChanged();
    Q_EMIT textsChanged();
}

void LoginPageModel::toggleObscured()
{
    m_obscured = !m_obscured;
    Q_EMIT obscuredChanged();
}

void LoginPageModel::tapLogo()
{
    ++m_logoTaps;
    // Example: taps one to six only announce the new count; the seventh sets the count back to
    // zero and requests the editor, so the next run of taps starts again from one.
    if (m_logoTaps >= kTapsToOpenEditor) {
        m_logoTaps = 0;
        Q_EMIT logoTapsChanged();
        Q_EMIT editorRequested();
        return;
    }
    Q_EMIT logoTapsChanged();
}

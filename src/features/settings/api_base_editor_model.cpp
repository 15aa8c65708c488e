#include "features/settings/api_base_editor_model.h"

#include "core/app_config.h"
#include "core/app_error.h"

namespace {

// What a failure says of itself, as the dialog shows it.
QString textForm(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

ApiBaseEditorModel::ApiBaseEditorModel(QObject *parent) : QObject(parent) {}

void ApiBaseEditorModel::setSession(Session *session)
{
    if (m_session == session)
        return;
    m_session = session;
    // Read once: the dialog does not follow later changes of the session.
    m_currentBase = session ? session->apiBase() : QString();
    setText(m_currentBase);
    Q_EMIT sessionChanged();
}

void ApiBaseEditorModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QString ApiBaseEditorModel::defaultLine() const
{
    return QStringLiteral("编译默认：") + AppConfig::defaultApiBase();
}

void ApiBaseEditorModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void ApiBaseEditorModel::save()
{
    // An empty field is refused here: removing the override is the other button's job.
    if (const std::optional<QString> message = AppConfig::validate(m_text)) {
        setError(*message);
        return;
    }
    setError(QString());
    apply(this, m_session, m_text);
}

void ApiBaseEditorModel::clear()
{
    apply(this, m_session, std::nullopt);
}

QCoro::Task<void> ApiBaseEditorModel::apply(QPointer<ApiBaseEditorModel> editor, QPointer<Session> session,
                                            std::optional<QString> text)
{
    if (!session)
        co_return;
    const bool clearing = !text.has_value();
    std::exception_ptr failure;
    try {
        co_await session->setApiBaseOverride(std::move(text));
    } catch (...) {
        failure = std::current_exception();
    }
    // A dialog closed meanwhile hears nothing.
    if (!editor)
        co_return;
    if (!failure) {
        Q_EMIT editor->closeRequested();
    } else if (!clearing) {
        editor->setError(textForm(failure));
    }
}

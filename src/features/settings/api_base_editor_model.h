#pragma once

#include "core/session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// One opening of the hidden endpoint editor: the typed address, pre-filled with the base URL in
// force, and the message under the field. Saving validates first and then changes the endpoint
// through the Session, which also drops the stored token and the signed-in user; clearing goes
// back to the built-in default. Its texts are the same in every interface language.
class ApiBaseEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Set once when the dialog opens: the field and the "in force" line are read from it then.
    Q_PROPERTY(Session *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The message under the field; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString currentLine READ currentLine NOTIFY sessionChanged)
    Q_PROPERTY(QString defaultLine READ defaultLine CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(QString fieldHint READ fieldHint CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString clearLabel READ clearLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    explicit ApiBaseEditorModel(QObject *parent = nullptr);

    Session *session() const { return m_session; }
    void setSession(Session *session);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString error() const { return m_error; }

    QString currentLine() const { return QStringLiteral("当前生效：") + m_currentBase; }
    QString defaultLine() const;
    QString title() const { return QStringLiteral("调试 · 服务器"); }
    QString fieldLabel() const { return QStringLiteral("API 地址"); }
    QString fieldHint() const { return QStringLiteral("http://192.168.x.x:8080"); }
    QString note() const
    {
        return QStringLiteral("真机请填局域网可达地址；勿用手机自己的 127.0.0.1。保存后会清除本地登录态。");
    }
    QString clearLabel() const { return QStringLiteral("清除覆盖"); }
    QString cancelLabel() const { return QStringLiteral("取消"); }
    QString saveLabel() const { return QStringLiteral("保存"); }

    // Validates the text; an acceptable one becomes the override. closeRequested() follows a
    // success; a rejected text or a failure leaves its message under the field.
    Q_INVOKABLE void save();
    // Removes the override; closeRequested() follows a success, a failure changes nothing shown.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void sessionChanged();
    void textChanged();
    void errorChanged();
    void closeRequested();

private:
    static QCoro::Task<void> apply(QPointer<ApiBaseEditorModel> editor, QPointer<Session> session,
                                   std::optional<QString> text);
    void setError(const QString &error);

    QPointer<Session> m_session;
    QString m_currentBase;
    QString m_text;
    QString m_error;
};

#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class PreferenceStore;

// The service endpoint: the built-in default, the per-PC override and their rules.
class AppConfig
{
public:
    AppConfig() = delete;

    static QString defaultApiBase();
    static QString normalize(const QString &text);
    static QString resolve(const std::optional<QString> &override);
    static QString effectiveApiBase(const PreferenceStore &store);
    // nullopt when acceptable, else the message to show.
    static std::optional<QString> validate(const QString &text);
    // Throws InvalidArgumentError (nothing written) when the text does not validate.
    static QCoro::Task<void> setOverride(PreferenceStore &store, const QString &text);
    static QCoro::Task<void> clearOverride(PreferenceStore &store);

    static inline const QString kEmptyMessage = QStringLiteral("URL 不能为空");
    static inline const QString kInvalidMessage = QStringLiteral("请输入有效的 http/https URL");
    static inline const QString kSchemeMessage = QStringLiteral("仅支持 http 或 https");
};

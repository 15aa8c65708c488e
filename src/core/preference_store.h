#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "core/app_error.h"

// A write that could not be persisted. The in-memory copy already holds the new value.
class PreferenceWriteError : public AppError
{
public:
    using AppError::AppError;
    QString toString() const override { return QStringLiteral("PreferenceWriteError: ") + message(); }
};

// The per-user key-value store. Opening loads every entry into memory; reads are immediate
// reads of that copy. A write changes the copy at once and completes when the entry is on
// disk (writes made in the same turn of the event loop are persisted together).
class PreferenceStore : public QObject
{
    Q_OBJECT
public:
    // The user's store: the registry (HKCU) on Windows, an INI file under the XDG config
    // folder elsewhere.
    static QCoro::Task<std::unique_ptr<PreferenceStore>> open();
    // A store kept in the given INI file (tests, separate demo profiles).
    static QCoro::Task<std::unique_ptr<PreferenceStore>> openFile(const QString &path);
    // Synchronous forms of the two, for start-up code that runs before the event loop.
    static std::unique_ptr<PreferenceStore> openNow();
    static std::unique_ptr<PreferenceStore> openFileNow(const QString &path);

    ~PreferenceStore() override;

    bool contains(const QString &key) const { return m_values.contains(key); }
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    QCoro::Task<void> setString(const QString &key, const QString &value);
    QCoro::Task<void> setBool(const QString &key, bool value);
    QCoro::Task<void> setStringList(const QString &key, const QStringList &value);
    QCoro::Task<void> remove(const QString &key);

    QString fileName() const;

Q_SIGNALS:
    void flushed(quint64 batch, bool ok, const QString &error);

private:
    explicit PreferenceStore(std::unique_ptr<QSettings> settings);
    QCoro::Task<void> persist();
    void flush();

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_values;
    quint64 m_batch = 0;
    bool m_flushScheduled = false;
};

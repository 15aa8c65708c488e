/*
 * Keeps every settings entry in a hash loaded at construction and serves reads from it. Writes are
 * batched: each setter updates the hash and QSettings at once, then persist() schedules a single
 * zero-delay flush and waits for the flushed() signal that carries its own batch number. flush()
 * syncs QSettings, checks the status and reports success or an error text to all writers of that
 * batch. The destructor syncs whatever a pending flush would have written.
 */
#include "core/preference_store.h"

#include <QCoroSignal>
#include <QTimer>

namespace {
// Only the two failure statuses have a text; the empty text that goes with NoError is never shown,
// because ok is true then.
const char *statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return "the preference store could not be written";
    case QSettings::FormatError:
        return "the preference store is damaged";
    default:
        return "";
    }
}
} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    // With fallbacks disabled, only this store's own keys are loaded into the copy, and none from
    // organisation-wide or system locations.
    m_settings->setFallbacksEnabled(false);
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        m_values.insert(key, m_settings->value(key));
}

PreferenceStore::~PreferenceStore()
{
    // A write still waiting for its zero-delay flush is synced here, so it reaches disk when the
    // store is destroyed.
    if (m_flushScheduled)
        m_settings->sync();
}

std::unique_ptr<PreferenceStore> PreferenceStore::openNow()
{
#ifdef Q_OS_WIN
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Tavrin"), QStringLiteral("Tavrin"));
#else
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Tavrin"), QStringLiteral("Tavrin"));
#endif
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(settings)));
}

std::unique_ptr<PreferenceStore> PreferenceStore::openFileNow(const QString &path)
{
    return std::unique_ptr<PreferenceStore>(
        new PreferenceStore(std::make_unique<QSettings>(path, QSettings::IniFormat)));
}

QCoro::Task<std::unique_ptr<PreferenceStore>> PreferenceStore::open()
{
    // Opening is synchronous; the task form only lets callers await it.
    co_return openNow();
}

QCoro::Task<std::unique_ptr<PreferenceStore>> PreferenceStore::openFile(const QString &path)
{
    co_return openFileNow(path);
}

QString PreferenceStore::fileName() const
{
    return m_settings->fileName();
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // A key stored once as an empty list reads back invalid; as text it is the empty text.
    if (!it->isValid())
        return QString();
    return it->toString();
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // After a restart a boolean reads back as the text "true" / "false"; toBool() reads both.
    return it->toBool();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // The INI back-end writes an empty list as an invalid value and a one-item list as a
    // plain text; both come back here as the list that was written.
    if (!it->isValid())
        return QStringList();
    // A single stored text such as "JP" reads back as the list ["JP"].
    if (it->typeId() == QMetaType::QString)
        return QStringList{it->toString()};
    return it->toStringList();
}

QCoro::Task<void> PreferenceStore::setString(const QString &key, const QString &value)
{
    // The hash is updated first, so a read right after the call sees the new value before the disk
    // write completes.
    m_values.insert(key, value);
    m_settings->setValue(key, value);
    return persist();
}

QCoro::Task<void> PreferenceStore::setBool(const QString &key, bool value)
{
    m_values.insert(key, value);
    m_settings->setValue(key, value);
    return persist();
}

QCoro::Task<void> PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    m_values.insert(key, value);
    m_settings->setValue(key, value);
    return persist();
}

QCoro::Task<void> PreferenceStore::remove(const QString &key)
{
    m_values.remove(key);
    m_settings->remove(key);
    return persist();
}

QCoro::Task<void> PreferenceStore::persist()
{
    // Captured before the flush runs; flush() numbers itself with the current m_batch and only
    // then increments it. Example: with m_batch at 3, two writes in one turn both capture 3, and
    // the flush emits 3 and leaves m_batch at 4.
    const quint64 batch = m_batch;
    // Only the first write of a turn schedules the flush; later writes join it.
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QTimer::singleShot(0, this, &PreferenceStore::flush);
    }
    for (;;) {
        const auto [done, ok, error] = co_await qCoro(this, &PreferenceStore::flushed);
        // Signals for other batches are skipped; the loop waits for the one whose number matches.
        if (done != batch)
            continue;
        // A failed sync fails every write of the batch with the status text, while the hash keeps
        // the new values.
        if (!ok)
            throw PreferenceWriteError(error);
        co_return;
    }
}

void PreferenceStore::flush()
{
    // Cleared before syncing, so a write made from here on schedules a new flush under the next
    // batch number.
    m_flushScheduled = false;
    const quint64 batch = m_batch++;
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    Q_EMIT flushed(batch, status == QSettings::NoError, QString::fromLatin1(statusText(status)));
}

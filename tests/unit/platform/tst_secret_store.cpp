#include "platform/file_secret_store.h"
#include "platform/memory_secret_store.h"
#include "platform/secret_store_error.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>

#ifndef Q_OS_WIN
#include "platform/platform_secret_store_linux.h"
#include <sys/stat.h>
#endif

namespace {
using StoreFactory = std::function<std::unique_ptr<SecretStore>(const QString &folder)>;

const QString kUnicodeValue = QStringLiteral("令牌 ✓ ü\nsecond line\r\n\tend 🔑");

#ifndef Q_OS_WIN
QFile::Permissions othersBits()
{
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
}

// The mode bits exactly as the file system holds them.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
#endif

template<typename T>
QString failureText(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const SecretStoreError &error) {
        return error.message().isEmpty() ? QStringLiteral("(no message)") : error.message();
    }
    return QString();
}
} // namespace

Q_DECLARE_METATYPE(StoreFactory)

// The secret store as the API client relies on it: what is written reads back exactly, a
// missing entry reads as nothing, removal of a missing entry succeeds, and the file store never
// lets another user near a secret.
class TestSecretStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;
    QString freshFolder() { return m_dir.filePath(QStringLiteral("case-%1/deeper/secrets").arg(++m_serial)); }

private Q_SLOTS:
    void contract_data()
    {
        QTest::addColumn<StoreFactory>("factory");
        QTest::addColumn<QString>("value");
        const StoreFactory file = [](const QString &folder) { return std::make_unique<FileSecretStore>(folder); };
        const StoreFactory memory = [](const QString &) { return std::make_unique<MemorySecretStore>(); };
        const QList<std::pair<const char *, QString>> values = {
            {"token", QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl")},
            {"unicode and newlines", kUnicodeValue},
            {"empty text", QString()},
            {"embedded nul", QString::fromUtf16(u"a\0b", 3)},
            {"long", QString(5000, QLatin1Char('x'))},
        };
        for (const auto &[label, value] : values) {
            QTest::addRow("file, %s", label) << file << value;
            QTest::addRow("memory, %s", label) << memory << value;
        }
    }
    void contract()
    {
        QFETCH(StoreFactory, factory);
        QFETCH(QString, value);
        auto store = factory(freshFolder());
        const QString name = SecretStore::accessTokenName;
        const QString other = QStringLiteral("other_secret");

        QCOMPARE(runTask(store->read(name)), std::nullopt);
        runTask(store->remove(name));

        runTask(store->write(other, QStringLiteral("unrelated")));
        runTask(store->write(name, QStringLiteral("first")));
        runTask(store->write(name, value));
        const std::optional<QString> read = runTask(store->read(name));
        QVERIFY(read.has_value());
        QCOMPARE(*read, value);
        QCOMPARE(runTask(store->read(other)), std::optional<QString>(QStringLiteral("unrelated")));

        runTask(store->remove(name));
        QCOMPARE(runTask(store->read(name)), std::nullopt);
        runTask(store->remove(name));
        QCOMPARE(runTask(store->read(other)), std::optional<QString>(QStringLiteral("unrelated")));
    }

    void fileStoreSurvivesRestart()
    {
        const QString folder = freshFolder();
        runTask(FileSecretStore(folder).write(SecretStore::accessTokenName, kUnicodeValue));
        QCOMPARE(runTask(FileSecretStore(folder).read(SecretStore::accessTokenName)),
                 std::optional<QString>(kUnicodeValue));
        // Exactly the UTF-8 text: no added line end or framing.
        QFile file(QDir(folder).filePath(SecretStore::accessTokenName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kUnicodeValue.toUtf8());
    }

#ifndef Q_OS_WIN
    void fileStoreIsPrivate_data()
    {
        QTest::addColumn<bool>("laxBefore");
        QTest::newRow("new folder and file") << false;
        QTest::newRow("existing folder 0755 and file 0644") << true;
    }
    void fileStoreIsPrivate()
    {
        QFETCH(bool, laxBefore);
        const QString folder = freshFolder();
        const QString path = QDir(folder).filePath(SecretStore::accessTokenName);
        // With no umask at all, only the store's own choice of modes keeps others out.
        const mode_t oldMask = ::umask(0);
        auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        if (laxBefore) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6644)));
            QCOMPARE(modeOf(path), mode_t(0644));
        }

        FileSecretStore store(folder);
        runTask(store.write(SecretStore::accessTokenName, QStringLiteral("secret")));

        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(path), mode_t(0600));
        QVERIFY(!(QFile::permissions(path) & othersBits()));
        // The atomic replace leaves nothing but the entry behind.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{SecretStore::accessTokenName});
        // An overwrite keeps the mode.
        runTask(store.write(SecretStore::accessTokenName, QStringLiteral("secret 2")));
        QCOMPARE(modeOf(path), mode_t(0600));
        QCOMPARE(runTask(store.read(SecretStore::accessTokenName)), std::optional<QString>(QStringLiteral("secret 2")));
    }
#endif

    void invalidNamesAreRejected_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent folder") << QStringLiteral("..");
        QTest::newRow("climbs out") << QStringLiteral("../escaped");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("dot") << QStringLiteral("token.bak");
        QTest::newRow("hidden") << QStringLiteral(".token");
        QTest::newRow("blank") << QStringLiteral("a b");
        QTest::newRow("non-ASCII") << QStringLiteral("令牌");
        QTest::newRow("too long") << QString(65, QLatin1Char('a'));
    }
    void invalidNamesAreRejected()
    {
        QFETCH(QString, name);
        QVERIFY(!SecretStore::isValidName(name));
        const QString folder = freshFolder();
        FileSecretStore file(folder);
        MemorySecretStore memory;
        for (SecretStore *store : {static_cast<SecretStore *>(&file), static_cast<SecretStore *>(&memory)}) {
            QVERIFY(!failureText(store->write(name, QStringLiteral("v"))).isEmpty());
            QVERIFY(!failureText(store->read(name)).isEmpty());
            QVERIFY(!failureText(store->remove(name)).isEmpty());
        }
        // Nothing was written anywhere, inside the folder or beside it.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(QDir(QFileInfo(folder).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void validNameLimits()
    {
        QVERIFY(SecretStore::isValidName(SecretStore::accessTokenName));
        QVERIFY(SecretStore::isValidName(QStringLiteral("A-z_09")));
        QVERIFY(SecretStore::isValidName(QString(64, QLatin1Char('a'))));
    }

    void fileStoreListsOnlyEntries()
    {
        const QString folder = freshFolder();
        FileSecretStore store(folder);
        runTask(store.write(QStringLiteral("b_entry"), QStringLiteral("1")));
        runTask(store.write(QStringLiteral("a_entry"), QStringLiteral("2")));
        // What an interrupted atomic write leaves behind is not an entry.
        QFile leftover(QDir(folder).filePath(QStringLiteral("a_entry.Xy12Ab")));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QVERIFY(QDir(folder).mkdir(QStringLiteral("subfolder")));
        QCOMPARE(store.names(), (QStringList{QStringLiteral("a_entry"), QStringLiteral("b_entry")}));
    }

    void memoryStoreFailsOnCue_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("read") << QStringLiteral("read");
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("remove") << QStringLiteral("remove");
    }
    void memoryStoreFailsOnCue()
    {
        QFETCH(QString, operation);
        MemorySecretStore store;
        runTask(store.write(SecretStore::accessTokenName, QStringLiteral("kept")));
        store.failNext(QStringLiteral("keyring locked"));
        auto run = [&]() -> QString {
            if (operation == QLatin1String("read"))
                return failureText(store.read(SecretStore::accessTokenName));
            if (operation == QLatin1String("write"))
                return failureText(store.write(SecretStore::accessTokenName, QStringLiteral("new")));
            return failureText(store.remove(SecretStore::accessTokenName));
        };
        QCOMPARE(run(), QStringLiteral("keyring locked"));
        // The failed operation changed nothing, and the failure was for that operation only.
        QCOMPARE(store.entries().value(SecretStore::accessTokenName), QStringLiteral("kept"));
        QCOMPARE(run(), QString());
    }

#ifndef Q_OS_WIN
    // Runs last: it cuts the process off any session bus for good.
    void chooserFallsBackToFileWithoutSessionBus()
    {
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString expectedFile = home + QStringLiteral("/data/Tavrin/secrets/") + SecretStore::accessTokenName;

        auto store = SecretStore::createDefault();
        auto *platform = dynamic_cast<PlatformSecretStore *>(store.get());
        QVERIFY(platform);
        QCOMPARE(platform->backend(), PlatformSecretStore::Backend::Undecided);
        // Two operations racing at first use share one decision and both complete.
        auto first = store->write(SecretStore::accessTokenName, kUnicodeValue);
        auto second = store->read(QStringLiteral("absent_entry"));
        runTask(std::move(first));
        QCOMPARE(runTask(std::move(second)), std::nullopt);
        QCOMPARE(platform->backend(), PlatformSecretStore::Backend::File);

        QVERIFY(QFileInfo::exists(expectedFile));
        QCOMPARE(modeOf(expectedFile), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(expectedFile).absolutePath()), mode_t(0700));
        // A later run finds the token where this one left it.
        auto later = SecretStore::createDefault();
        QCOMPARE(runTask(later->read(SecretStore::accessTokenName)), std::optional<QString>(kUnicodeValue));
        runTask(later->remove(SecretStore::accessTokenName));
        QVERIFY(!QFileInfo::exists(expectedFile));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include "platform/keychain_secret_store_linux.h"
#include "platform/platform_secret_store_linux.h"
#include "platform/secret_store_error.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kUnicodeValue = QStringLiteral("令牌 ✓\nsecond line\r\n\tend 🔑");
}

// The secret store against a real keyring: a private gnome-keyring in its own D-Bus session
// (tests/keyring/run-keyring-test starts it). Each case uses its own service name, so cases
// never see each other's entries.
class TestKeychainSecretStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;
    QString freshService() { return QStringLiteral("Tavrin-test-%1").arg(++m_serial); }
    QString freshFolder() { return m_dir.filePath(QStringLiteral("secrets-%1").arg(++m_serial)); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = qEnvironmentVariable("TAVRIN_KEYRING_MISSING");
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no private keyring session: %1 not installed").arg(missing)));
        if (qEnvironmentVariableIsEmpty("TAVRIN_KEYRING_SESSION"))
            QSKIP("needs a private keyring session: run through tests/keyring/run-keyring-test");
        // The session must really answer, or every case below would test the fallback instead.
        const auto answer = runTask(KeychainSecretStore(freshService()).lookup(SecretStore::accessTokenName));
        QVERIFY2(answer.error == QKeychain::EntryNotFound, qPrintable(answer.errorText));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl");
        QTest::newRow("unicode and newlines") << kUnicodeValue;
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        const QString service = freshService();
        KeychainSecretStore store(service);
        const QString name = SecretStore::accessTokenName;

        QCOMPARE(runTask(store.read(name)), std::nullopt);
        runTask(store.remove(name));
        runTask(store.write(name, QStringLiteral("first")));
        runTask(store.write(name, value));
        // A second store object (a later run) reads what the first wrote.
        QCOMPARE(runTask(KeychainSecretStore(service).read(name)), std::optional<QString>(value));
        // Another application's entry of the same name is a different entry.
        QCOMPARE(runTask(KeychainSecretStore(freshService()).read(name)), std::nullopt);

        runTask(store.remove(name));
        QCOMPARE(runTask(store.read(name)), std::nullopt);
        runTask(store.remove(name));
    }

    void keyringIsChosenWhenItAnswers()
    {
        const QString service = freshService();
        const QString folder = freshFolder();
        PlatformSecretStore store(std::make_unique<KeychainSecretStore>(service),
                                  std::make_unique<FileSecretStore>(folder));
        QCOMPARE(store.backend(), PlatformSecretStore::Backend::Undecided);
        runTask(store.write(SecretStore::accessTokenName, kUnicodeValue));
        QCOMPARE(store.backend(), PlatformSecretStore::Backend::Keyring);

        QCOMPARE(runTask(KeychainSecretStore(service).read(SecretStore::accessTokenName)),
                 std::optional<QString>(kUnicodeValue));
        QVERIFY(FileSecretStore(folder).names().isEmpty());
        runTask(store.remove(SecretStore::accessTokenName));
        QCOMPARE(runTask(KeychainSecretStore(service).read(SecretStore::accessTokenName)), std::nullopt);
    }

    void fileEntriesMoveIntoKeyring_data()
    {
        QTest::addColumn<QString>("firstOperation");
        QTest::newRow("first use is a read") << QStringLiteral("read");
        QTest::newRow("first use is a write of another entry") << QStringLiteral("write");
    }
    void fileEntriesMoveIntoKeyring()
    {
        QFETCH(QString, firstOperation);
        const QString service = freshService();
        const QString folder = freshFolder();
        const QString other = QStringLiteral("other_secret");
        // An earlier run with the keyring, then one without it that signed in again.
        runTask(KeychainSecretStore(service).write(SecretStore::accessTokenName, QStringLiteral("older")));
        FileSecretStore files(folder);
        runTask(files.write(SecretStore::accessTokenName, kUnicodeValue));
        runTask(files.write(other, QStringLiteral("x")));

        PlatformSecretStore store(std::make_unique<KeychainSecretStore>(service),
                                  std::make_unique<FileSecretStore>(folder));
        if (firstOperation == QLatin1String("read")) {
            QCOMPARE(runTask(store.read(SecretStore::accessTokenName)), std::optional<QString>(kUnicodeValue));
        } else {
            runTask(store.write(QStringLiteral("third"), QStringLiteral("3")));
            QCOMPARE(runTask(store.read(SecretStore::accessTokenName)), std::optional<QString>(kUnicodeValue));
        }
        QCOMPARE(store.backend(), PlatformSecretStore::Backend::Keyring);

        // Everything is in the keyring now and no secret is left on disk.
        KeychainSecretStore keyring(service);
        QCOMPARE(runTask(keyring.read(SecretStore::accessTokenName)), std::optional<QString>(kUnicodeValue));
        QCOMPARE(runTask(keyring.read(other)), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(files.names(), QStringList());
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void racingFirstOperationsShareOneDecision()
    {
        const QString service = freshService();
        const QString folder = freshFolder();
        runTask(FileSecretStore(folder).write(SecretStore::accessTokenName, QStringLiteral("from file")));
        PlatformSecretStore store(std::make_unique<KeychainSecretStore>(service),
                                  std::make_unique<FileSecretStore>(folder));
        // Started together, before the keyring has answered the first.
        auto first = store.read(SecretStore::accessTokenName);
        auto second = store.read(SecretStore::accessTokenName);
        auto third = store.write(QStringLiteral("other_secret"), QStringLiteral("y"));
        QCOMPARE(runTask(std::move(first)), std::optional<QString>(QStringLiteral("from file")));
        QCOMPARE(runTask(std::move(second)), std::optional<QString>(QStringLiteral("from file")));
        runTask(std::move(third));
        QCOMPARE(store.backend(), PlatformSecretStore::Backend::Keyring);
        QCOMPARE(FileSecretStore(folder).names(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#else
#include <QTest>

class TestKeychainSecretStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QSKIP("the desktop keyring store exists only outside Windows"); }
};

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#endif

#include "tst_keychain_secret_store.moc"

/*
 * Checks that PreferenceStore gives back strings, booleans and string lists unchanged from a
 * freshly parsed copy of its INI file. It also checks that reads see a write before its task
 * finishes, that writes started together share one flush, and that a failed persist surfaces as
 * PreferenceWriteError. Each write returns a task that runTask drives to completion, and reopen
 * plays the part of a restart. A last case checks that AppSettings::bootstrap over legacy keys
 * emits changed once.
 */
#include "core/app_settings.h"
#include "core/preference_store.h"
#include "support/test_support.h"

#include <QFile>
#include <QSignalSpy>

// The store as the client relies on it: typed values that read back after a restart exactly
// as written, in-memory reads at once, writes that complete when on disk or fail visibly.
class TestPreferenceStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A restart: the file re-read by a fresh settings object. QSettings caches parsed files per
    // path inside a process, so the file is copied to a new name to force a real parse.
    std::unique_ptr<PreferenceStore> reopen(const QString &file)
    {
        // The counter is static and only grows, so each call in the process copies to a new name
        // (restart-1.ini, restart-2.ini and so on) under which no earlier parse can be cached.
        static int n = 0;
        const QString copy = path(QStringLiteral("restart-%1.ini").arg(++n));
        // QFile::copy does not overwrite an existing file, so anything already at the target name
        // is removed first.
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            qFatal("copy failed");
        return PreferenceStore::openFileNow(copy);
    }

private Q_SLOTS:
    // The rows aim at what an INI list encoding could lose or merge: no items against one empty
    // item, commas, quotes, equals signs and semicolons, an item shaped like QSettings' @-prefixed
    // syntax, and non-ASCII text.
    void listsSurviveRestart_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList();
        QTest::newRow("one") << QStringList{QStringLiteral("JP")};
        QTest::newRow("one empty item") << QStringList{QString()};
        QTest::newRow("several") << QStringList{QStringLiteral("US"), QStringLiteral("JP"), QStringLiteral("SG")};
        QTest::newRow("separators and quotes")
            << QStringList{QStringLiteral("a, b"), QStringLiteral("\"q\""), QStringLiteral("x=y;z"), QStringLiteral("@Invalid()")};
        QTest::newRow("unicode") << QStringList{QStringLiteral("台灣"), QStringLiteral("日本")};
    }
    void listsSurviveRestart()
    {
        QFETCH(QStringList, list);
        const QString file = path(QStringLiteral("lists.ini"));
        // All rows share lists.ini, so removing it keeps each row independent of the row before.
        QFile::remove(file);
        {
            auto store = PreferenceStore::openFileNow(file);
            // runTask waits until the write is persisted, so the file is complete before the store
            // is destroyed at the end of the block.
            runTask(store->setStringList(QStringLiteral("favorite_country_codes_v1"), list));
            QCOMPARE(store->getStringList(QStringLiteral("favorite_country_codes_v1")), list);
        }
        auto again = reopen(file);
        // An empty list must still be present as a key, so the empty row cannot pass by reading
        // back as missing.
        QVERIFY(again->contains(QStringLiteral("favorite_country_codes_v1")));
        QCOMPARE(again->getStringList(QStringLiteral("favorite_country_codes_v1")), list);
    }

    void scalarsSurviveRestart()
    {
        const QString file = path(QStringLiteral("scalars.ini"));
        {
            auto store = PreferenceStore::openFileNow(file);
            runTask(store->setString(QStringLiteral("api_base_override"), QStringLiteral("http://192.168.1.5:8080/a, b")));
            runTask(store->setString(QStringLiteral("empty"), QString()));
            runTask(store->setBool(QStringLiteral("t"), true));
            runTask(store->setBool(QStringLiteral("f"), false));
        }
        auto again = reopen(file);
        QCOMPARE(again->getString(QStringLiteral("api_base_override")), QStringLiteral("http://192.168.1.5:8080/a, b"));
        QCOMPARE(again->getString(QStringLiteral("empty")), QString());
        QCOMPARE(again->getBool(QStringLiteral("t")), true);
        QCOMPARE(again->getBool(QStringLiteral("f")), false);
        // A key that was never written gives an empty optional from each typed getter, not a
        // default value, so the false and empty-string values above are told apart from absence.
        QVERIFY(!again->getString(QStringLiteral("missing")).has_value());
        QVERIFY(!again->getBool(QStringLiteral("missing")).has_value());
        QVERIFY(!again->getStringList(QStringLiteral("missing")).has_value());
    }

    void writeIsVisibleBeforeItCompletes()
    {
        auto store = PreferenceStore::openFileNow(path(QStringLiteral("immediate.ini")));
        auto pending = store->setString(QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(store->getString(QStringLiteral("k")), QStringLiteral("v"));
        // Nothing was written to this file before, so its absence shows that the set is still only
        // in memory.
        QVERIFY(!QFile::exists(store->fileName()));  // not yet on disk
        runTask(std::move(pending));
        QVERIFY(QFile::exists(store->fileName()));
        // Removal follows the same order: it is gone from reads at once and gone from the file
        // once its task runs.
        auto remove = store->remove(QStringLiteral("k"));
        QVERIFY(!store->contains(QStringLiteral("k")));
        runTask(std::move(remove));
        QVERIFY(!reopen(store->fileName())->contains(QStringLiteral("k")));
    }

    // Two writes issued before either task runs are persisted together, so running both tasks
    // emits flushed once, not once per write.
    void writesInOneTurnShareOnePersist()
    {
        auto store = PreferenceStore::openFileNow(path(QStringLiteral("batch.ini")));
        QSignalSpy flushes(store.get(), &PreferenceStore::flushed);
        auto a = store->setString(QStringLiteral("a"), QStringLiteral("1"));
        auto b = store->setString(QStringLiteral("b"), QStringLiteral("2"));
        runTask(std::move(a));
        runTask(std::move(b));
        QCOMPARE(flushes.count(), 1);
    }

    void failedPersistIsReported()
    {
        // A path under a regular file can never be created.
        const QString blocker = path(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        auto store = PreferenceStore::openFileNow(blocker + QStringLiteral("/sub/prefs.ini"));
        bool failed = false;
        try {
            // runTask lets the persist failure out as PreferenceWriteError; any other exception
            // would escape and fail the test.
            runTask(store->setString(QStringLiteral("k"), QStringLiteral("v")));
        } catch (const PreferenceWriteError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(store->getString(QStringLiteral("k")), QStringLiteral("v"));  // the copy keeps it
    }

    void appSettingsAnnouncesOnce()
    {
        const QString file = path(QStringLiteral("legacy.ini"));
        {
            // The QSettings object is destroyed at the end of the block, which syncs the three
            // values to the file before reopen copies it.
            QSettings legacy(file, QSettings::IniFormat);
            legacy.setValue(QStringLiteral("vpn_ipv6_v1"), true);
            legacy.setValue(QStringLiteral("vpn_local_dns_v1"), QStringLiteral("1.1.1.1"));
            legacy.setValue(QStringLiteral("proxy_mode_v1"), QStringLiteral("global"));
        }
        auto store = reopen(file);
        AppSettings settings(*store);
        QSignalSpy changed(&settings, &AppSettings::changed);
        runTask(settings.bootstrap());
        // Three legacy keys are read in one bootstrap, yet changed is emitted just once.
        QCOMPARE(changed.count(), 1);
        // Legacy entries are read, never rewritten or removed.
        QCOMPARE(store->getString(QStringLiteral("proxy_mode_v1")), QStringLiteral("global"));
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"

/*
 * Checks how `AppConfig` settles the API base address. `normalize` trims blanks and strips
 * trailing slashes. `resolve` and `effectiveApiBase` fall back to the built-in default when no
 * override exists or it normalizes to nothing. `validate` returns an error message, or `nullopt`
 * for acceptable text. `setOverride` and `clearOverride` write to or remove a key in a
 * `PreferenceStore`; they return tasks that are driven with `runTask`. Storage tests each open
 * their own file from `freshStore`, so an override written by one test is never seen by another.
 */
#include "core/app_config.h"
#include "core/invalid_argument_error.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "support/test_support.h"

class TestAppConfig : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The function-static counter yields `p1.ini`, `p2.ini` and so on across the whole run. No two
    // calls share a file, so each store starts empty.
    std::unique_ptr<PreferenceStore> freshStore()
    {
        static int n = 0;
        return PreferenceStore::openFileNow(m_dir.filePath(QStringLiteral("p%1.ini").arg(++n)));
    }

private Q_SLOTS:
    // No trailing slash lets callers append a path that starts with "/" directly. The `nullopt`
    // comparison shows the default passes its own validation.
    void defaultIsAnHttpsBaseWithoutSlash()
    {
        const QString base = AppConfig::defaultApiBase();
        QVERIFY(base.startsWith(QLatin1String("https://")));
        QVERIFY(!base.endsWith(QLatin1Char('/')));
        QCOMPARE(AppConfig::validate(base), std::nullopt);
    }

    // Whitespace, including a tab, is trimmed at both ends, and every trailing slash is removed,
    // not just one. Slashes inside the path stay.
    void normalize_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("blanks and slash") << "  http://192.168.1.20:8080/ \t" << "http://192.168.1.20:8080";
        QTest::newRow("two slashes") << "https://a.example/api//" << "https://a.example/api";
        // Nothing remains once blanks and slashes are gone. `resolve` treats that empty result as
        // no override.
        QTest::newRow("slashes only") << " /// " << "";
        QTest::newRow("untouched") << "https://a.example" << "https://a.example";
        QTest::newRow("inner slash kept") << "https://a.example/x/y" << "https://a.example/x/y";
    }
    void normalize()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(AppConfig::normalize(in), out);
    }

    // The optional separates "no stored key" from "stored empty text"; both must fall back to the
    // default.
    void resolve_data()
    {
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<QString>("base");
        const QString def = AppConfig::defaultApiBase();
        QTest::newRow("absent") << std::optional<QString>() << def;
        QTest::newRow("empty") << std::optional<QString>(QString()) << def;
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   ")) << def;
        // " // " normalizes to an empty string, so it falls back like an absent value.
        QTest::newRow("slashes only") << std::optional<QString>(QStringLiteral(" // ")) << def;
        QTest::newRow("override") << std::optional<QString>(QStringLiteral(" http://10.0.0.2:80/ ")) << "http://10.0.0.2:80";
        // Stored values are used even when they would not validate.
        QTest::newRow("unvalidated") << std::optional<QString>(QStringLiteral("ftp://x/")) << "ftp://x";
    }
    void resolve()
    {
        QFETCH(std::optional<QString>, override);
        QFETCH(QString, base);
        QCOMPARE(AppConfig::resolve(override), base);
    }

    // Three distinct messages are expected. `empty` is for text with nothing left after
    // normalizing. `scheme` is for a parsed URL whose scheme is neither http nor https. `invalid`
    // is for text lacking a scheme or host, containing a blank, or carrying an out-of-range port.
    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: acceptable
        const QString empty = QStringLiteral("URL 不能为空");
        const QString invalid = QStringLiteral("请输入有效的 http/https URL");
        const QString scheme = QStringLiteral("仅支持 http 或 https");
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("blanks") << "   " << empty;
        // "//" gets the empty message, in line with `normalize` reducing it to an empty string.
        QTest::newRow("slashes") << "//" << empty;
        QTest::newRow("lan with port") << " http://192.168.1.20:8080/ " << "";
        QTest::newRow("https with prefix") << "https://api.example.com/v2/" << "";
        QTest::newRow("capitals") << "HTTPS://API.EXAMPLE.COM" << "";
        QTest::newRow("query and port") << "http://h.example:81/p?q=1" << "";
        QTest::newRow("ftp") << "ftp://files.example.com" << scheme;
        QTest::newRow("ws") << "ws://h.example" << scheme;
        QTest::newRow("bare address and port") << "192.168.1.20:8080" << invalid;
        // "localhost:8080" could be read as a URL with scheme "localhost", yet the expected
        // message is `invalid`, not `scheme`.
        QTest::newRow("bare host and port") << "localhost:8080" << invalid;
        QTest::newRow("bare host") << "api.example.com" << invalid;
        QTest::newRow("no host") << "http://" << invalid;
        QTest::newRow("scheme only path") << "http:/path" << invalid;
        QTest::newRow("blank inside") << "http://a b.example" << invalid;
        QTest::newRow("bad port") << "http://h.example:99999999" << invalid;
    }
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const auto result = AppConfig::validate(text);
        // `value_or` maps `nullopt` to an empty string, so the acceptable rows match their empty
        // `message` column.
        QCOMPARE(result.value_or(QString()), message);
    }

    void overrideIsStoredNormalizedAndCleared()
    {
        auto store = freshStore();
        QCOMPARE(AppConfig::effectiveApiBase(*store), AppConfig::defaultApiBase());
        runTask(AppConfig::setOverride(*store, QStringLiteral("  https://vpn.example.com/prefix/ ")));
        // The stored form is already normalized. Appending "/api/v1/user" to the effective base
        // then yields exactly one slash at the join.
        QCOMPARE(store->getString(PreferenceKeys::apiBaseOverride), QStringLiteral("https://vpn.example.com/prefix"));
        QCOMPARE(AppConfig::effectiveApiBase(*store) + QStringLiteral("/api/v1/user"),
                 QStringLiteral("https://vpn.example.com/prefix/api/v1/user"));
        runTask(AppConfig::clearOverride(*store));
        // Clearing removes the key altogether rather than storing an empty value.
        QVERIFY(!store->contains(PreferenceKeys::apiBaseOverride));
        QCOMPARE(AppConfig::effectiveApiBase(*store), AppConfig::defaultApiBase());
    }

    // A valid override is stored first. The rejected call must throw `InvalidArgumentError` with
    // the scheme message, and `QFAIL` is reached only if nothing was thrown. The earlier value
    // must survive untouched.
    void invalidOverrideWritesNothing()
    {
        auto store = freshStore();
        runTask(AppConfig::setOverride(*store, QStringLiteral("http://good.example")));
        try {
            runTask(AppConfig::setOverride(*store, QStringLiteral("ftp://bad.example")));
            QFAIL("accepted ftp");
        } catch (const InvalidArgumentError &e) {
            QCOMPARE(e.message(), QStringLiteral("仅支持 http 或 https"));
        }
        QCOMPARE(store->getString(PreferenceKeys::apiBaseOverride), QStringLiteral("http://good.example"));
    }
};

// These checks need no GUI, so a core application object is enough.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"

// The settings page's choices against the real display controllers over a preference file: which
// row and segment are current, and what a choice stores.
#include "core/locale_controller.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "core/theme_controller.h"
#include "features/settings/settings_page_model.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsPageModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<LocaleController> m_locale;
    std::unique_ptr<ThemeController> m_theme;
    std::unique_ptr<SettingsPageModel> m_model;

    // What a new start would read from the file.
    std::optional<QString> storedAfterRestart(const QString &key)
    {
        return PreferenceStore::openFileNow(m_store->fileName())->getString(key);
    }

private Q_SLOTS:
    void init()
    {
        m_store = PreferenceStore::openFileNow(m_folder.filePath(QStringLiteral("Tavrin.conf")));
        m_locale = std::make_unique<LocaleController>(*m_store);
        m_theme = std::make_unique<ThemeController>(*m_store);
        runTask(m_locale->bootstrap());
        runTask(m_theme->bootstrap());
        m_model = std::make_unique<SettingsPageModel>();
        m_model->setLocaleController(m_locale.get());
        m_model->setThemeController(m_theme.get());
    }

    void cleanup()
    {
        m_model.reset();
        m_theme.reset();
        m_locale.reset();
        m_store.reset();
        QFile::remove(m_folder.filePath(QStringLiteral("Tavrin.conf")));
    }

    void languageGroupOf_data()
    {
        QTest::addColumn<bool>("hasOverride");
        QTest::addColumn<LocaleId>("override");
        QTest::addColumn<QString>("group");

        QTest::newRow("no override") << false << LocaleId() << "system";
        QTest::newRow("en") << true << LocaleId::en() << "en";
        QTest::newRow("en of Britain") << true << LocaleId{QStringLiteral("en"), {}, QStringLiteral("GB")} << "en";
        QTest::newRow("zh Hant") << true << LocaleId::zhHant() << "zh_Hant";
        QTest::newRow("zh Hans") << true << LocaleId::zhHans() << "zh";
        QTest::newRow("plain zh") << true << LocaleId{QStringLiteral("zh"), {}, {}} << "zh";
        // Only the script decides; a region alone does not make the Traditional row current.
        QTest::newRow("zh of Taiwan, no script") << true << LocaleId{QStringLiteral("zh"), {}, QStringLiteral("TW")}
                                                 << "zh";
    }

    void languageGroupOf()
    {
        QFETCH(bool, hasOverride);
        QFETCH(LocaleId, override);
        QFETCH(QString, group);
        QCOMPARE(SettingsPageModel::languageGroupOf(hasOverride ? OptionalLocale(override) : std::nullopt), group);
    }

    void choosingALanguageStoresIt_data()
    {
        QTest::addColumn<QString>("before");  // stored at start; empty for nothing
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("stored");  // empty: no entry
        QTest::addColumn<QString>("effective");

        QTest::newRow("Traditional Chinese") << "" << "zh_Hant" << "zh_Hant" << "zh_Hant" << "zh_Hant";
        QTest::newRow("Simplified Chinese") << "en" << "zh" << "zh" << "zh" << "zh_Hans";
        QTest::newRow("English") << "zh_Hant" << "en" << "en" << "en" << "en";
        QTest::newRow("the current one again") << "en" << "en" << "en" << "en" << "en";
        // Following the system removes the stored entry.
        QTest::newRow("system default") << "zh_Hant" << "system" << "system" << "" << "";
    }

    void choosingALanguageStoresIt()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, group);
        QFETCH(QString, stored);
        QFETCH(QString, effective);

        if (!before.isEmpty()) {
            runTask(m_store->setString(PreferenceKeys::locale, before));
            runTask(m_locale->bootstrap());
        }
        QSignalSpy groupChanges(m_model.get(), &SettingsPageModel::languageGroupChanged);
        m_model->chooseLanguage(key);
        QTRY_VERIFY(!groupChanges.isEmpty());
        QCOMPARE(m_model->languageGroup(), group);
        if (stored.isEmpty())
            QVERIFY(!storedAfterRestart(PreferenceKeys::locale).has_value());
        else
            QCOMPARE(storedAfterRestart(PreferenceKeys::locale), std::optional<QString>(stored));
        if (!effective.isEmpty())
            QCOMPARE(m_locale->effectiveLocale().toString(), effective);
    }

    void unknownLanguageKeyChangesNothing()
    {
        runTask(m_store->setString(PreferenceKeys::locale, QStringLiteral("en")));
        runTask(m_locale->bootstrap());
        QSignalSpy localeChanges(m_locale.get(), &LocaleController::changed);
        m_model->chooseLanguage(QStringLiteral("fr"));
        QTest::qWait(0);
        QVERIFY(localeChanges.isEmpty());
        QCOMPARE(m_model->languageGroup(), QStringLiteral("en"));
    }

    void choosingAThemeStoresIt_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<ThemeController::Mode>("expected");

        QTest::newRow("dark") << "dark" << ThemeController::Mode::dark;
        QTest::newRow("light") << "light" << ThemeController::Mode::light;
    }

    void choosingAThemeStoresIt()
    {
        QFETCH(QString, mode);
        QFETCH(ThemeController::Mode, expected);

        QCOMPARE(m_model->themeMode(), QStringLiteral("system"));
        QSignalSpy modeChanges(m_model.get(), &SettingsPageModel::themeModeChanged);
        m_model->chooseTheme(mode);
        QTRY_VERIFY(!modeChanges.isEmpty());
        QCOMPARE(m_theme->mode(), expected);
        QCOMPARE(m_model->themeMode(), mode);
        QCOMPARE(storedAfterRestart(PreferenceKeys::themeMode), std::optional<QString>(mode));

        // And back to following the system.
        m_model->chooseTheme(QStringLiteral("system"));
        QTRY_COMPARE(m_model->themeMode(), QStringLiteral("system"));
        QCOMPARE(storedAfterRestart(PreferenceKeys::themeMode), std::optional<QString>(QStringLiteral("system")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsPageModel)
#include "tst_settings_page_model.moc"

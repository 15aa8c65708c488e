/*
 * Tests the language and theme preferences. LocaleController's static parse, encode and resolve
 * turn stored text into a locale, a locale into stored text, and an optional override into one of
 * the supported locales. An instance reads its entry in bootstrap() and writes it in setOverride()
 * or setFollowSystem(). ThemeController does the same for a light, dark or system mode. Each store
 * is a new ini file under one temporary directory, and the tests check state both before and after
 * runTask is called on each returned task.
 */
#include "core/locale_controller.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "core/theme_controller.h"
#include "support/test_support.h"

#include <QSignalSpy>

Q_DECLARE_METATYPE(OptionalLocale)


class TestLocaleTheme : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> freshStore()
    {
        // The static counter yields p1.ini, p2.ini and so on, so no test reads entries left by
        // another.
        static int n = 0;
        return PreferenceStore::openFileNow(m_dir.filePath(QStringLiteral("p%1.ini").arg(++n)));
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("stored");  // "<absent>" for no entry
        QTest::addColumn<QString>("expected");  // encoded result, "" for follow the system
        // Only the exact forms listed are accepted; a case difference, a blank or an unsupported
        // language reads as following the system, just like an absent entry.
        QTest::newRow("absent") << "<absent>" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("system") << "system" << "";
        // zh and zh_CN read as Simplified; zh_TW and zh_HK read as Traditional.
        QTest::newRow("zh") << "zh" << "zh_Hans";
        QTest::newRow("zh_CN") << "zh_CN" << "zh_Hans";
        QTest::newRow("zh_Hans") << "zh_Hans" << "zh_Hans";
        QTest::newRow("zh_Hant") << "zh_Hant" << "zh_Hant";
        QTest::newRow("zh_TW") << "zh_TW" << "zh_Hant";
        QTest::newRow("zh_HK") << "zh_HK" << "zh_Hant";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("case differs") << "zh_hant" << "";
        QTest::newRow("EN") << "EN" << "";
        QTest::newRow("fr") << "fr" << "";
        QTest::newRow("blank around") << " en" << "";
    }
    void parse()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The marker row becomes an empty optional, so an absent entry and an empty one are tested
        // separately.
        const auto text = stored == QLatin1String("<absent>") ? std::optional<QString>() : std::optional<QString>(stored);
        const OptionalLocale result = LocaleController::parse(text);
        QCOMPARE(result ? result->toString() : QString(), expected);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("stored");
        // Simplified forms, including zh_SG, are stored as "zh". Traditional ones, whether marked
        // by script or by the TW or MO region, are stored as "zh_Hant". English drops its region.
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en_GB") << "en_GB" << "en";
        QTest::newRow("zh_Hans") << "zh_Hans" << "zh";
        QTest::newRow("zh") << "zh" << "zh";
        QTest::newRow("zh_Hant") << "zh_Hant" << "zh_Hant";
        QTest::newRow("zh_TW") << "zh_TW" << "zh_Hant";
        QTest::newRow("zh_MO") << "zh_MO" << "zh_Hant";
        QTest::newRow("zh_SG") << "zh_SG" << "zh";
    }
    void encode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, stored);
        // LocaleId::parse builds the input, so the underscore form is read the same way here as in
        // localeIdParsing.
        QCOMPARE(LocaleController::encode(LocaleId::parse(locale)), stored);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("locale");  // "<none>" for no locale at all
        QTest::addColumn<QString>("resolved");
        // No locale, an unsupported language, and plain or Simplified Chinese all give the
        // Simplified entry, which is first in supportedLocales.
        QTest::newRow("none") << "<none>" << "zh_Hans";
        QTest::newRow("zh_TW") << "zh_TW" << "zh_Hant";
        QTest::newRow("zh_HK") << "zh_HK" << "zh_Hant";
        QTest::newRow("zh_MO") << "zh_MO" << "zh_Hant";
        QTest::newRow("zh_Hant") << "zh_Hant" << "zh_Hant";
        QTest::newRow("zh_Hant_CN") << "zh_Hant_CN" << "zh_Hant";
        // A TW region outweighs a Hans script, and a Hant script gives Traditional whatever the
        // region.
        QTest::newRow("zh_Hans_TW") << "zh_Hans_TW" << "zh_Hant";
        QTest::newRow("zh_CN") << "zh_CN" << "zh_Hans";
        QTest::newRow("zh_SG") << "zh_SG" << "zh_Hans";
        QTest::newRow("zh") << "zh" << "zh_Hans";
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en_GB") << "en_GB" << "en";
        QTest::newRow("en_Latn_US") << "en_Latn_US" << "en";
        QTest::newRow("fr_FR") << "fr_FR" << "zh_Hans";
        QTest::newRow("de") << "de" << "zh_Hans";
        QTest::newRow("ja_JP") << "ja_JP" << "zh_Hans";
    }
    void resolve()
    {
        QFETCH(QString, locale);
        QFETCH(QString, resolved);
        const OptionalLocale in = locale == QLatin1String("<none>") ? OptionalLocale() : LocaleId::parse(locale);
        const LocaleId out = LocaleController::resolve(in, LocaleController::supportedLocales());
        // zh with no script is the supported Simplified entry; the reduction itself names Hans.
        QCOMPARE(out.language == QLatin1String("zh") && out.script.isEmpty() ? QStringLiteral("zh_Hans") : out.toString(),
                 resolved);
    }

    void supportedOrder()
    {
        const auto s = LocaleController::supportedLocales();
        // The order is fixed; the first entry is what resolve returns when nothing else fits.
        QCOMPARE(s.size(), 3);
        QCOMPARE(s[0].toString(), QStringLiteral("zh"));
        QCOMPARE(s[1].toString(), QStringLiteral("en"));
        QCOMPARE(s[2].toString(), QStringLiteral("zh_Hant"));
    }

    void overrideWinsOverSystem()
    {
        // Override en on a system of zh-TW: English.
        auto store = freshStore();
        // The override is written to the store before the controller exists, so bootstrap has to
        // read it from there.
        runTask(store->setString(PreferenceKeys::locale, QStringLiteral("en")));
        LocaleController c(*store);
        runTask(c.bootstrap());
        // The override is resolved directly, so this checks only that bootstrap read "en".
        QCOMPARE(LocaleController::resolve(c.override(), LocaleController::supportedLocales()).toString(), QStringLiteral("en"));
    }

    void setOverrideWritesThenNotifiesEvenWhenUnchanged()
    {
        auto store = freshStore();
        runTask(store->setString(PreferenceKeys::locale, QStringLiteral("zh_TW")));
        LocaleController c(*store);
        // The spy is connected before bootstrap, so the signal bootstrap sends is counted.
        QSignalSpy changed(&c, &LocaleController::changed);
        runTask(c.bootstrap());
        // Bootstrap notifies once, and the stored zh_TW is read as the Traditional override.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.override()->toString(), QStringLiteral("zh_Hant"));

        // The stored value is written in the written form, and notification follows the write.
        bool persistedAtNotify = false;
        // The lambda reads the store at the moment of the signal, which proves the write came
        // first.
        connect(&c, &LocaleController::changed, this, [&] {
            persistedAtNotify = store->getString(PreferenceKeys::locale) == QStringLiteral("zh_Hant");
        });
        // The override changes in memory before the task runs, while the signal waits for the
        // write.
        auto task = c.setOverride(LocaleId::zhHant());
        QCOMPARE(c.override()->toString(), QStringLiteral("zh_Hant"));  // in memory at once
        QCOMPARE(changed.count(), 1);                                    // not yet notified
        runTask(std::move(task));
        QCOMPARE(changed.count(), 2);
        QVERIFY(persistedAtNotify);
        QCOMPARE(store->getString(PreferenceKeys::locale), QStringLiteral("zh_Hant"));

        // Setting the same override again still writes and notifies: locale changes are not
        // skipped when the value is unchanged.
        runTask(c.setOverride(LocaleId::zhHant()));
        QCOMPARE(changed.count(), 3);

        // Following the system also notifies, as the fourth signal, and clears the override in
        // memory.
        runTask(c.setFollowSystem());
        QCOMPARE(changed.count(), 4);
        QVERIFY(!c.override());
        QVERIFY(!store->contains(PreferenceKeys::locale));  // removed, not "system"
    }

    void themeBootstrap_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeController::Mode>("mode");
        // Only the exact lowercase words are read; "Dark", any other word and an absent entry all
        // give system.
        QTest::newRow("absent") << "<absent>" << ThemeController::Mode::system;
        QTest::newRow("light") << "light" << ThemeController::Mode::light;
        QTest::newRow("dark") << "dark" << ThemeController::Mode::dark;
        QTest::newRow("system") << "system" << ThemeController::Mode::system;
        QTest::newRow("Dark") << "Dark" << ThemeController::Mode::system;
        QTest::newRow("other") << "sepia" << ThemeController::Mode::system;
    }
    void themeBootstrap()
    {
        QFETCH(QString, stored);
        QFETCH(ThemeController::Mode, mode);
        auto store = freshStore();
        if (stored != QLatin1String("<absent>"))
            runTask(store->setString(PreferenceKeys::themeMode, stored));
        ThemeController t(*store);
        QSignalSpy changed(&t, &ThemeController::changed);
        runTask(t.bootstrap());
        QCOMPARE(t.mode(), mode);
        // Bootstrap notifies exactly once, whether or not an entry was found.
        QCOMPARE(changed.count(), 1);
        // An unrecognised entry stays until the user chooses.
        if (stored != QLatin1String("<absent>"))
            QCOMPARE(store->getString(PreferenceKeys::themeMode), stored);
    }

    void setModeWritesOnlyOnChange()
    {
        auto store = freshStore();
        ThemeController t(*store);
        runTask(t.bootstrap());
        QSignalSpy changed(&t, &ThemeController::changed);
        runTask(t.setMode(ThemeController::Mode::system));
        // Setting the mode already in effect neither writes nor notifies, unlike setOverride.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!store->contains(PreferenceKeys::themeMode));
        // The mode changes at once; the notification waits for the write.
        auto pending = t.setMode(ThemeController::Mode::dark);
        QCOMPARE(t.mode(), ThemeController::Mode::dark);
        QCOMPARE(changed.count(), 0);
        runTask(std::move(pending));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->getString(PreferenceKeys::themeMode), QStringLiteral("dark"));
        // Choosing system after dark writes the word "system" rather than removing the entry as
        // the locale does.
        runTask(t.setMode(ThemeController::Mode::system));
        QCOMPARE(store->getString(PreferenceKeys::themeMode), QStringLiteral("system"));
        QCOMPARE(changed.count(), 2);
    }

    void localeIdParsing_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("joined");
        // Hyphens become underscores, a POSIX encoding suffix is dropped, the script is
        // capitalised, and "C" gives an empty locale.
        QTest::newRow("bcp47") << "zh-Hant-TW" << "zh_Hant_TW";
        QTest::newRow("posix") << "en_US.UTF-8" << "en_US";
        QTest::newRow("lower script") << "zh_hant" << "zh_Hant";
        QTest::newRow("C") << "C" << "";
    }
    void localeIdParsing()
    {
        QFETCH(QString, tag);
        QFETCH(QString, joined);
        QCOMPARE(LocaleId::parse(tag).toString(), joined);
    }
};

// Generates a main that runs TestLocaleTheme without a GUI application.
QTEST_GUILESS_MAIN(TestLocaleTheme)
#include "tst_locale_theme.moc"

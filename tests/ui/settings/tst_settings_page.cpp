// The settings page as the shell's pane and as a page pushed over the window: language rows and
// theme segments clicked in a real window, with what they store and what the whole interface shows
// at once.
#include "app/vpn_app.h"
#include "core/preference_keys.h"
#include "core/preference_store.h"
#include "support/app_under_test.h"
#include "support/dev_service_process.h"
#include "support/quick_driver.h"
#include "support/quick_items.h"
#include "support/test_support.h"
#include "ui/tavrin_theme.h"

#include <QFont>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(TavrinPlugin)

using QuickDriver::click;
using QuickDriver::shown;

namespace {

const QStringList languageKeys = {QStringLiteral("system"), QStringLiteral("zh"), QStringLiteral("zh_Hant"),
                                  QStringLiteral("en")};

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DevServiceProcess> m_service;
    std::unique_ptr<AppUnderTest> m_run;

    QQuickWindow *window() const { return m_run->window(); }
    QQuickItem *item(const QString &name) const { return m_run->item(name); }
    QQuickItem *pane() const { return item(QStringLiteral("settingsPane")); }
    QQuickItem *inPane(const QString &name) const { return QuickItems::find(pane(), name); }
    QString textOf(QQuickItem *item) const { return item->property("text").toString(); }

    // Signed in, on the shell's settings entry; false when it did not come up.
    bool startOnSettings(const QString &language, const QString &theme = QStringLiteral("light"))
    {
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        if (!language.isEmpty())
            m_run->setPreference(PreferenceKeys::locale, language);
        m_run->setPreference(PreferenceKeys::themeMode, theme);
        m_run->setToken(m_service->signIn());
        if (!m_run->startAndWaitFor(QStringLiteral("desktopShell")))
            return false;
        click(window(), item(QStringLiteral("navTile4")));
        QTest::mouseMove(window(), QPoint(window()->width() - 4, window()->height() - 4));
        return QTest::qWaitFor([this] { return shown(pane()); });
    }

    QQuickItem *rowTitle(const QString &key) const
    {
        return QuickItems::find(inPane(QStringLiteral("languageRow_") + key), QStringLiteral("menuRowTitle"));
    }

    // The row that carries the check mark, or empty.
    QString checkedRow() const
    {
        QString checked;
        for (const QString &key : languageKeys) {
            QQuickItem *row = inPane(QStringLiteral("languageRow_") + key);
            if (shown(QuickItems::find(row, QStringLiteral("languageCheck"))))
                checked += key;
        }
        return checked;
    }

    std::optional<QString> stored(const QString &key) const
    {
        return PreferenceStore::openFileNow(m_run->app().store().fileName())->getString(key);
    }

    TavrinTheme *theme() const
    {
        const int id = qmlTypeId("Tavrin", 1, 0, "TavrinTheme");
        return m_run->engine().singletonInstance<TavrinTheme *>(id);
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<DevServiceProcess>();
        QVERIFY2(m_service->running(), qPrintable(m_service->log()));
    }

    void cleanup()
    {
        m_run.reset();
        m_service.reset();
    }

    // Choosing a language row switches every text at once, the sidebar and the page's own
    // included, and moves the check mark; the choice is stored.
    void languageRowRelabelsEverything_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("texts");  // nav Locations, nav Settings, title, Theme, System default

        QTest::newRow("繁體中文") << "en" << "zh_Hant" << "zh_Hant"
                                 << QStringList{"線路", "設定", "設定", "主題", "跟隨系統"};
        QTest::newRow("简体中文") << "en" << "zh" << "zh" << QStringList{"线路", "设置", "设置", "主题", "跟随系统"};
        QTest::newRow("English") << "zh_Hant" << "en" << "en"
                                 << QStringList{"Locations", "Settings", "Settings", "Theme", "System default"};
    }

    void languageRowRelabelsEverything()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QStringList, texts);

        QVERIFY(startOnSettings(before));
        QCOMPARE(checkedRow(), before);
        QPointer<QQuickItem> page = pane();

        click(window(), inPane(QStringLiteral("languageRow_") + key));
        QTRY_COMPARE(checkedRow(), key);
        QCOMPARE(textOf(item(QStringLiteral("navTile1Label"))), texts.at(0));
        QCOMPARE(textOf(item(QStringLiteral("navTile4Label"))), texts.at(1));
        QCOMPARE(textOf(inPane(QStringLiteral("titleBarTitle"))), texts.at(2));
        QCOMPARE(textOf(inPane(QStringLiteral("themeSectionTitle"))), texts.at(3));
        QCOMPARE(textOf(inPane(QStringLiteral("themeSegments_systemLabel"))), texts.at(4));
        QCOMPARE(textOf(rowTitle(QStringLiteral("system"))), texts.at(4));
        // The language rows name each language in its own script.
        QCOMPARE(textOf(rowTitle(QStringLiteral("zh_Hant"))), QStringLiteral("繁體中文"));
        QCOMPARE(textOf(rowTitle(QStringLiteral("zh"))), QStringLiteral("简体中文"));
        QCOMPARE(textOf(rowTitle(QStringLiteral("en"))), QStringLiteral("English"));
        QCOMPARE(this->stored(PreferenceKeys::locale), std::optional<QString>(stored));
        // The same page, still shown.
        QCOMPARE(pane(), page.data());
        QVERIFY(shown(pane()));
    }

    // With nothing stored the "System default" row carries the mark; choosing it removes the
    // stored choice.
    void systemDefaultRow()
    {
        QVERIFY(startOnSettings(QString()));
        QCOMPARE(checkedRow(), QStringLiteral("system"));

        click(window(), inPane(QStringLiteral("languageRow_en")));
        QTRY_COMPARE(checkedRow(), QStringLiteral("en"));
        QCOMPARE(stored(PreferenceKeys::locale), std::optional<QString>(QStringLiteral("en")));

        click(window(), inPane(QStringLiteral("languageRow_system")));
        QTRY_COMPARE(checkedRow(), QStringLiteral("system"));
        QVERIFY(!stored(PreferenceKeys::locale).has_value());
        QCOMPARE(textOf(item(QStringLiteral("navTile4Label"))), m_run->app().l10n()->navSettings());
    }

    // A theme segment recolours the window (through the animated change) and is stored; the
    // selected segment is tinted and shows its own icon, not a check mark.
    void themeSegmentRecoloursTheWindow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QColor>("background");

        QTest::newRow("dark") << "light" << false << "dark" << QColor("#0E1424");
        QTest::newRow("light") << "dark" << false << "light" << QColor("#F4F7FC");
        QTest::newRow("system default, dark system") << "light" << true << "system" << QColor("#0E1424");
        QTest::newRow("system default, light system") << "dark" << false << "system" << QColor("#F4F7FC");
    }

    void themeSegmentRecoloursTheWindow()
    {
        QFETCH(QString, before);
        QFETCH(bool, systemDark);
        QFETCH(QString, segment);
        QFETCH(QColor, background);

        QVERIFY(startOnSettings(QStringLiteral("en"), before));
        theme()->setSystemPrefersDark(systemDark);
        QTRY_VERIFY(window()->color() != background);
        QPointer<QQuickItem> page = pane();

        QQuickItem *button = inPane(QStringLiteral("themeSegments_") + segment);
        click(window(), button);
        QTRY_COMPARE(window()->color(), background);
        QCOMPARE(stored(PreferenceKeys::themeMode), std::optional<QString>(segment));
        QVERIFY(button->property("isSelected").toBool());
        QVERIFY(inPane(QStringLiteral("themeSegments_") + segment + QStringLiteral("Icon"))->property("name").toString()
                != QLatin1String("check"));
        QCOMPARE(pane(), page.data());
    }

    // In the shell the page has no back arrow; pushed over the window it has one, which returns.
    void embeddedAndPushed()
    {
        QVERIFY(startOnSettings(QStringLiteral("en")));
        QVERIFY(!shown(inPane(QStringLiteral("titleBarBack"))));

        QQmlComponent component(&m_run->engine());
        component.setData("import Tavrin\nSettingsPage { objectName: \"pushedSettings\" }", QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQuickItem *shell = item(QStringLiteral("desktopShell"));
        QVariant pushed;
        QVERIFY(QMetaObject::invokeMethod(shell, "openPage", Q_RETURN_ARG(QVariant, pushed),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject *>(&component)),
                                          Q_ARG(QVariant, QVariant())));
        QTRY_VERIFY(shown(item(QStringLiteral("pushedSettings"))));
        QPointer<QQuickItem> page = item(QStringLiteral("pushedSettings"));
        QQuickItem *back = QuickItems::find(page, QStringLiteral("titleBarBack"));
        QVERIFY(shown(back));
        QCOMPARE(textOf(QuickItems::find(page, QStringLiteral("titleBarTitle"))), QStringLiteral("Settings"));
        QTRY_VERIFY(!shown(item(QStringLiteral("shellMain"))));

        click(window(), back);
        QTRY_VERIFY(!page);
        QTRY_VERIFY(shown(pane()));
        QCOMPARE(item(QStringLiteral("desktopShell"))->property("index").toInt(), 4);
    }

    // The page in the sizes and colour roles of the look, in both looks: the title, the two
    // section titles, the selected segment in primary, the language rows in order without
    // chevrons, dividers only between rows, and the check mark in primary.
    void lookOfThePage_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("onSurface");
        QTest::addColumn<QColor>("onSurfaceVariant");

        QTest::newRow("light") << "light" << QColor("#1557F0") << QColor("#0F1B33") << QColor("#5B6784");
        QTest::newRow("dark") << "dark" << QColor("#6FA2FF") << QColor("#E7ECF7") << QColor("#9AA6BF");
    }

    void lookOfThePage()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, primary);
        QFETCH(QColor, onSurface);
        QFETCH(QColor, onSurfaceVariant);
        const auto colour = [](QQuickItem *item) { return item->property("color").value<QColor>(); };
        const auto font = [](QQuickItem *item) { return item->property("font").value<QFont>(); };
        const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };

        QVERIFY(startOnSettings(QStringLiteral("en"), theme));
        QQuickItem *title = inPane(QStringLiteral("titleBarTitle"));
        QCOMPARE(textOf(title), QStringLiteral("Settings"));
        QCOMPARE(font(title).pixelSize(), 17);
        QCOMPARE(font(title).weight(), QFont::Bold);
        QCOMPARE(colour(title), onSurface);

        QQuickItem *themeTitle = inPane(QStringLiteral("themeSectionTitle"));
        QQuickItem *languageTitle = inPane(QStringLiteral("languageSectionTitle"));
        for (QQuickItem *section : {themeTitle, languageTitle}) {
            QCOMPARE(colour(section), onSurfaceVariant);
            QCOMPARE(font(section).pixelSize(), 13);
            QCOMPARE(font(section).weight(), QFont::DemiBold);
        }
        QCOMPARE(textOf(languageTitle), QStringLiteral("Language"));

        // Segments in order, the current one in primary, the others in on-surface.
        const QStringList segments = {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
        const auto leftOf = [this](const QString &segment) {
            return inPane(QStringLiteral("themeSegments_") + segment)->mapToScene(QPointF(0, 0)).x();
        };
        // (The row of segments is placed on the first frame that shows the pane.)
        QTRY_VERIFY(leftOf(segments.at(0)) < leftOf(segments.at(1)) && leftOf(segments.at(1)) < leftOf(segments.at(2)));
        for (const QString &segment : segments) {
            QQuickItem *label = inPane(QStringLiteral("themeSegments_") + segment + QStringLiteral("Label"));
            QCOMPARE(colour(label), segment == theme ? primary : onSurface);
            QCOMPARE(font(label).weight(), QFont::DemiBold);
        }
        QVERIFY(top(inPane(QStringLiteral("themeSegments"))) > top(themeTitle));
        QVERIFY(top(languageTitle) > top(inPane(QStringLiteral("themeSegments"))));

        // Rows in order below the language title, none with a chevron; the mark on English.
        qreal previous = top(languageTitle);
        for (const QString &key : languageKeys) {
            QQuickItem *row = inPane(QStringLiteral("languageRow_") + key);
            QVERIFY2(top(row) > previous, qPrintable(key));
            previous = top(row);
            QVERIFY(!shown(QuickItems::find(row, QStringLiteral("menuRowChevron"))));
        }
        QQuickItem *check = QuickItems::find(inPane(QStringLiteral("languageRow_en")), QStringLiteral("languageCheck"));
        QVERIFY(shown(check));
        QCOMPARE(colour(check), primary);

        // Dividers between the four rows only: three, each above a row other than the first.
        QList<qreal> dividers;
        QList<QQuickItem *> pending{pane()};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == QLatin1String("dividerLine") && shown(next))
                dividers << top(next);
            pending += next->childItems();
        }
        std::sort(dividers.begin(), dividers.end());
        QCOMPARE(dividers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(dividers.at(i) > top(inPane(QStringLiteral("languageRow_") + languageKeys.at(i))));
            QVERIFY(dividers.at(i) <= top(inPane(QStringLiteral("languageRow_") + languageKeys.at(i + 1))));
        }
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"

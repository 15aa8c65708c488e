// The two colour schemes, the type scale, and how the look in force follows the theme mode.
#include "core/preference_store.h"
#include "core/theme_controller.h"
#include "support/test_support.h"
#include "ui/tavrin_theme.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test function gets a fresh fixture: `init` opens a new preference file, builds a
// `ThemeController` on it, bootstraps it and forces light mode, and `cleanup` tears it all down
// again. Every test therefore starts from the light look, whatever an earlier test stored.
class TestTavrinTheme : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test reuses the same `Tavrin.conf` path inside
    // it. `cleanup` deletes that file between tests.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<ThemeController> m_controller;

    // Hands the controller's mode-change task to `runTask`, the helper every test here uses to
    // wait for a task's outcome. The statements after a `setMode` call see the new mode already
    // applied.
    void setMode(ThemeController::Mode mode) { runTask(m_controller->setMode(mode)); }

private Q_SLOTS:
    // The store must exist before the controller, which is built on `*m_store`. The bootstrap task
    // runs before the mode is forced, so the mode set here is the last one applied.
    void init()
    {
        m_store = PreferenceStore::openFileNow(m_dir.filePath(QStringLiteral("Tavrin.conf")));
        m_controller = std::make_unique<ThemeController>(*m_store);
        runTask(m_controller->bootstrap());
        // Light is the starting point the later tests assume: `changeIsAnimated` expects darkness
        // to leave 0, and `unchangedModeDoesNotAnimate` expects no step at all.
        setMode(ThemeController::Mode::light);
    }

    // The controller is released before the store it was constructed on. The file is then deleted
    // so the next `init` bootstraps from an empty file rather than from the mode the last test
    // wrote.
    void cleanup()
    {
        m_controller.reset();
        m_store.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("Tavrin.conf")));
    }

    // Each row names a scheme role and its expected light and dark colours. The first sixteen rows
    // are the brand values; `secondary` and `tertiary` keep one colour in both schemes. The rows
    // marked "generated" check roles the brand does not touch.
    void brandRoles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");

        QTest::newRow("primary") << "primary" << QColor("#1557F0") << QColor("#6FA2FF");
        QTest::newRow("onPrimary") << "onPrimary" << QColor("#FFFFFF") << QColor("#06173F");
        QTest::newRow("secondary") << "secondary" << QColor("#22C3E6") << QColor("#22C3E6");
        QTest::newRow("tertiary") << "tertiary" << QColor("#12B886") << QColor("#12B886");
        QTest::newRow("error") << "error" << QColor("#E5484D") << QColor("#FF6B6F");
        QTest::newRow("surface") << "surface" << QColor("#F4F7FC") << QColor("#0E1424");
        QTest::newRow("onSurface") << "onSurface" << QColor("#0F1B33") << QColor("#E7ECF7");
        QTest::newRow("onSurfaceVariant") << "onSurfaceVariant" << QColor("#5B6784") << QColor("#9AA6BF");
        QTest::newRow("surfaceContainerLowest") << "surfaceContainerLowest" << QColor("#FFFFFF") << QColor("#172036");
        QTest::newRow("surfaceContainerLow") << "surfaceContainerLow" << QColor("#EFF3FA") << QColor("#1A2440");
        QTest::newRow("surfaceContainer") << "surfaceContainer" << QColor("#E9EEF7") << QColor("#1E2946");
        QTest::newRow("surfaceContainerHighest") << "surfaceContainerHighest" << QColor("#DFE6F2")
                                                 << QColor("#26324F");
        QTest::newRow("outline") << "outline" << QColor("#A3AEC4") << QColor("#5C6883");
        QTest::newRow("outlineVariant") << "outlineVariant" << QColor("#E3E8F2") << QColor("#2A3552");
        QTest::newRow("primaryContainer") << "primaryContainer" << QColor("#DDE8FF") << QColor("#1C3470");
        QTest::newRow("onPrimaryContainer") << "onPrimaryContainer" << QColor("#0B2A78") << QColor("#DCE6FF");
        // Roles the brand leaves alone keep the generated tonal-spot values.
        QTest::newRow("generated: secondaryContainer") << "secondaryContainer" << QColor("#DEE1F9")
                                                       << QColor("#424659");
        QTest::newRow("generated: surfaceContainerHigh") << "surfaceContainerHigh" << QColor("#E9E7EF")
                                                         << QColor("#292A2F");
        QTest::newRow("generated: errorContainer") << "errorContainer" << QColor("#FFDAD6") << QColor("#93000A");
        QTest::newRow("generated: inversePrimary") << "inversePrimary" << QColor("#B6C4FF") << QColor("#4D5C92");
        QTest::newRow("generated: background") << "background" << QColor("#FAF8FF") << QColor("#121318");
    }

    void brandRoles()
    {
        QFETCH(QString, role);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QCOMPARE(TavrinTheme::light().value(role), light);
        QCOMPARE(TavrinTheme::dark().value(role), dark);
    }

    // The key lists are compared, not just the sizes, so a scheme must hold exactly the generated
    // roles. The sixteen brand rows in `brandRoles_data` match the sixteen dark overrides, which
    // shows the overrides only replace values among the 49 generated roles.
    void schemesAreComplete()
    {
        // Every generated role is present in both schemes, and nothing else is added.
        const auto light = TavrinTheme::light();
        const auto dark = TavrinTheme::dark();
        QCOMPARE(light.keys(), TavrinTheme::generated(TavrinTheme::Brightness::light).keys());
        QCOMPARE(dark.keys(), TavrinTheme::generated(TavrinTheme::Brightness::dark).keys());
        QCOMPARE(light.size(), 49);
        QCOMPARE(TavrinTheme::overrides(TavrinTheme::Brightness::dark).size(), 16);
    }

    // Weight is carried as an int so the `QFont::Weight` values compare as plain numbers in the
    // data table.
    void typeScale_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<qreal>("letterSpacing");

        QTest::newRow("headlineMedium") << "headlineMedium" << 28 << int(QFont::ExtraBold) << -0.2;
        QTest::newRow("headlineSmall") << "headlineSmall" << 24 << int(QFont::ExtraBold) << -0.2;
        QTest::newRow("titleLarge") << "titleLarge" << 22 << int(QFont::Bold) << 0.0;
        QTest::newRow("titleMedium") << "titleMedium" << 16 << int(QFont::Bold) << 0.15;
        QTest::newRow("titleSmall") << "titleSmall" << 14 << int(QFont::DemiBold) << 0.1;
        // A style the theme does not restyle: this row checks it keeps its size, normal weight and
        // zero spacing.
        QTest::newRow("headlineLarge keeps its weight") << "headlineLarge" << 32 << int(QFont::Normal) << 0.0;
        QTest::newRow("bodyMedium") << "bodyMedium" << 14 << int(QFont::Normal) << 0.25;
    }

    void typeScale()
    {
        QFETCH(QString, style);
        QFETCH(int, pixelSize);
        QFETCH(int, weight);
        QFETCH(qreal, letterSpacing);
        const QFont font = TavrinTheme::typeScale().value(style);
        QCOMPARE(font.pixelSize(), pixelSize);
        // Both sides are ints, so the check does not depend on how `QFont` reports its weight
        // enum.
        QCOMPARE(int(font.weight()), weight);
        // QFont keeps letter spacing in 1/64 pixel steps.
        QVERIFY2(qAbs(font.letterSpacing() - letterSpacing) <= 1.0 / 64, qPrintable(QString::number(font.letterSpacing())));
    }

    // `systemDark` should only matter in system mode. The two fixed-mode rows set it opposite to
    // the mode to show that it is ignored there.
    void lookFollowsTheMode_data()
    {
        QTest::addColumn<ThemeController::Mode>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");

        QTest::newRow("dark") << ThemeController::Mode::dark << false << true;
        QTest::newRow("light on a dark system") << ThemeController::Mode::light << true << false;
        QTest::newRow("system, dark") << ThemeController::Mode::system << true << true;
        QTest::newRow("system, light") << ThemeController::Mode::system << false << false;
    }

    void lookFollowsTheMode()
    {
        QFETCH(ThemeController::Mode, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);

        // A stack object with no parent, built on the controller while it is still in light mode
        // from `init`.
        TavrinTheme theme(*m_controller, nullptr);
        // The system preference is set before the mode, so switching to system mode already has
        // the value to follow.
        theme.setSystemPrefersDark(systemDark);
        setMode(mode);
        QCOMPARE(theme.isDark(), dark);
        // The darkness value animates toward its end, so this polls the event loop until it
        // reaches 1.0 or 0.0. Rows that stay light are already at 0 and pass at once.
        QTRY_COMPARE(theme.darkness(), dark ? 1.0 : 0.0);
        // Compared only once the animation has ended: at its end point the scheme in force must
        // equal the pure light or dark scheme.
        QCOMPARE(theme.scheme(), dark ? TavrinTheme::dark() : TavrinTheme::light());
    }

    // The mode is dark before the theme exists. The constructor adopts that look outright, so
    // darkness is 1.0 immediately, with no waiting.
    void lookInForceAtStartIsNotAnimated()
    {
        setMode(ThemeController::Mode::dark);
        TavrinTheme theme(*m_controller, nullptr);
        QVERIFY(theme.isDark());
        QCOMPARE(theme.darkness(), 1.0);
        // This expected surface colour is the dark one from the `surface` row of
        // `brandRoles_data`.
        QCOMPARE(theme.scheme().value(QStringLiteral("surface")), QColor("#0E1424"));
    }

    // `steps` collects darkness at every `darknessChanged`. `turn` is overwritten on each
    // `isDarkChanged`, so after the test it holds the step count at the second flip, the turn back
    // to light.
    void changeIsAnimated()
    {
        TavrinTheme theme(*m_controller, nullptr);
        QList<qreal> steps;
        // The -1 start makes the `turn > 0` check fail if the flag never flips after any step was
        // recorded.
        qsizetype turn = -1;
        connect(&theme, &TavrinTheme::darknessChanged, this, [&] { steps.append(theme.darkness()); });
        connect(&theme, &TavrinTheme::isDarkChanged, this, [&] { turn = steps.size(); });

        setMode(ThemeController::Mode::dark);
        // The flag switches at once; the colours set out from where they were.
        QVERIFY(theme.isDark());
        // Polls until the animation is somewhere strictly between the two ends, giving a midway
        // scheme to inspect.
        QTRY_VERIFY(theme.darkness() > 0.0 && theme.darkness() < 1.0);
        const QColor midway = theme.scheme().value(QStringLiteral("surface"));
        // The two excluded values are the light and dark `surface` colours, so the scheme must be
        // blended rather than snapped to either end.
        QVERIFY(midway != QColor("#F4F7FC") && midway != QColor("#0E1424"));

        // Turning back on the way continues from the colours on screen: the first step of the
        // new change repeats the last of the old one instead of jumping to an end.
        setMode(ThemeController::Mode::light);
        QVERIFY(!theme.isDark());
        QTRY_COMPARE(theme.darkness(), 0.0);
        // `turn > 0` means steps were seen before turning back. `turn < steps.size()` means at
        // least one step followed the reversal, so both indexes below are valid.
        QVERIFY(turn > 0 && turn < steps.size());
        QCOMPARE(steps.at(turn), steps.at(turn - 1));
        // More than three recorded steps shows the change ran as a sequence of values rather than
        // a single jump.
        QVERIFY(steps.size() > 3);
    }

    // Light mode and system mode on a light system give the same look. The spy asserts that
    // switching between them emits no darkness step and leaves the flag unchanged.
    void unchangedModeDoesNotAnimate()
    {
        TavrinTheme theme(*m_controller, nullptr);
        QSignalSpy steps(&theme, &TavrinTheme::darknessChanged);
        // Following a light system from light: the same look.
        theme.setSystemPrefersDark(false);
        setMode(ThemeController::Mode::system);
        QVERIFY(steps.isEmpty());
        QVERIFY(!theme.isDark());
    }
};

// `QTEST_MAIN` provides a GUI application object, which the colour and font work of the theme can
// use.
QTEST_MAIN(TestTavrinTheme)
#include "tst_tavrin_theme.moc"

// The design components in a real window, in both looks: what they fill, outline and hide, read
// from their items, and pictures of the whole set.
#include "app/vpn_app.h"
#include "core/preference_store.h"
#include "platform/memory_secret_store.h"
#include "platform/url_opener.h"
#include "support/quick_items.h"
#include "support/test_support.h"
#include "support/window_capture.h"
#include "ui/notices.h"
#include "ui/tavrin_theme.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Registers the QML plugin linked into this test binary, so the gallery's imports of the design
// components resolve without loading a plugin from disk.
Q_IMPORT_QML_PLUGIN(TavrinPlugin)

#ifndef TAVRIN_UI_TEST_DIR
#define TAVRIN_UI_TEST_DIR ""
#endif

namespace {

// Opener handed to the app that reports every URL as not opened.
class NoUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &) override { return false; }
};

// Reads the named property as a colour; an item without that property yields an invalid QVariant
// and so an invalid QColor, which fails any comparison with a real colour.
QColor colorOf(QObject *item, const char *property = "color")
{
    return item->property(property).value<QColor>();
}

// Equal within a step or two per channel (antialiasing, gradient dithering).
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // Alpha is not compared, only the three colour channels; for example #1557F0 and #1758EE
    // differ by 2, 1 and 2, so they count as near at the default tolerance of 3.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestDesignComponents : public QObject
{
    Q_OBJECT

private:
    // Holds the preferences file for the run. It is declared first, so it outlives the store that
    // writes into it.
    QTemporaryDir m_profile;
    // The store, secrets and opener are declared before m_app, so they are destroyed after it and
    // stay valid for as long as the app refers to them.
    std::unique_ptr<PreferenceStore> m_store;
    MemorySecretStore m_secrets;
    NoUrlOpener m_opener;
    std::unique_ptr<VpnApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned: it is the engine's root object and is only valid until m_engine is reset.
    QQuickWindow *m_window = nullptr;

    // Searches only under `below` when one is given, so names repeated inside several components,
    // such as cardFill, resolve to the one in the wanted parent.
    QQuickItem *item(const QString &objectName, QQuickItem *below = nullptr) const
    {
        return below ? QuickItems::find(below, objectName) : QuickItems::find(m_window, objectName);
    }

    void setDark(bool dark)
    {
        // The mode change runs as a task, and the window's background colour is then polled until
        // it shows the chosen look, so later colour reads see the new theme and not the old one.
        runTask(m_app->themeController()->setMode(dark ? ThemeController::Mode::dark : ThemeController::Mode::light));
        QTRY_COMPARE(m_window->color(), dark ? QColor("#0E1424") : QColor("#F4F7FC"));
    }

    // The colour the window shows at a point of an item.
    QColor pixelAt(QQuickItem *item, QPointF point) const
    {
        // Grabs the whole window on every call. Scene coordinates are logical, so they are scaled
        // by the device pixel ratio; at ratio 2, scene point (10, 20) is pixel (20, 40) of the
        // grab.
        const QImage picture = m_window->grabWindow();
        const QPointF scene = item->mapToScene(point) * m_window->devicePixelRatio();
        return picture.pixelColor(scene.toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = PreferenceStore::openFileNow(m_profile.filePath(QStringLiteral("Tavrin.conf")));
        // Written before the app is built, so the gallery starts in the light look that
        // setDark(false) and cleanup return to.
        runTask(m_store->setString(QStringLiteral("app_theme_mode_v1"), QStringLiteral("light")));
        m_app = std::make_unique<VpnApp>(*m_store, QStringLiteral("http://127.0.0.1:9"), m_secrets, m_opener,
                                         VpnApp::BridgeFactory());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // Attached before load, so what the app exposes to QML already exists when
        // ComponentGallery.qml is evaluated.
        m_app->attach(*m_engine);
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(TAVRIN_UI_TEST_DIR "/ui/ComponentGallery.qml")));
        // An empty list of root objects means the QML failed to load.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        // qobject_cast gives null when the root is not a window, and the next check stops the run
        // there.
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Away from every component: no hover tint in the pictures.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2));
    }

    // Runs after every row of every test: it saves a picture of the window only when the row
    // failed, then returns to the light look so each row starts from the same state.
    void cleanup()
    {
        WindowCapture::saveIfFailed(m_window);
        setDark(false);
    }

    void cleanupTestCase()
    {
        // The engine and its QML objects go first, while the app it was attached to still exists.
        m_engine.reset();
        m_app.reset();
    }

    // Each row gives the card's object name, the look, which of the card's two fill layers should
    // be visible, and the expected plain fill, which is unused when the gradient is shown.
    void cardFill_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("gradientShown");
        QTest::addColumn<QColor>("fill");

        // Both a gradient and a colour: the gradient wins.
        QTest::newRow("gradient and colour") << "gradientCard" << false << true << QColor();
        QTest::newRow("neither, light: card colour") << "plainCard" << false << false << QColor("#FFFFFF");
        QTest::newRow("neither, dark: card colour") << "plainCard" << true << false << QColor("#172036");
        QTest::newRow("own colour") << "colouredCard" << false << false << QColor("#DDE8FF");
    }

    void cardFill()
    {
        QFETCH(QString, card);
        QFETCH(bool, dark);
        QFETCH(bool, gradientShown);
        QFETCH(QColor, fill);

        setDark(dark);
        QQuickItem *cardItem = item(card);
        QVERIFY(cardItem);
        QQuickItem *gradient = item(QStringLiteral("cardGradient"), cardItem);
        QQuickItem *plain = item(QStringLiteral("cardFill"), cardItem);
        // Exactly one of the two layers is visible, never both.
        QCOMPARE(gradient->isVisible(), gradientShown);
        QCOMPARE(plain->isVisible(), !gradientShown);
        if (gradientShown) {
            // Top left is the gradient's first colour, nowhere the ignored red.
            const QColor corner = pixelAt(cardItem, QPointF(12, 12));
            // The top-left pixel must have a red channel within 24 of 0x2F and a blue channel
            // above 0xE0, allowing for the gradient's spread across the corner.
            QVERIFY2(qAbs(corner.red() - 0x2F) < 24 && corner.blue() > 0xE0, qPrintable(corner.name()));
            // The bottom middle pixel must not be the card's own red, which the gradient replaces.
            QVERIFY(pixelAt(cardItem, QPointF(cardItem->width() / 2, cardItem->height() - 6)) != QColor(Qt::red));
        } else {
            QCOMPARE(colorOf(plain), fill);
            // Above the text, inside the outline.
            QCOMPARE(pixelAt(cardItem, QPointF(cardItem->width() / 2, 6)), fill);
        }
        // Only goldCard expects 14. None of the rows here names it, so every row checks for 20.
        QCOMPARE(cardItem->property("radius").toReal(), card == QLatin1String("goldCard") ? 14.0 : 20.0);
    }

    void tappingACard()
    {
        QQuickItem *card = item(QStringLiteral("gradientCard"));
        QVERIFY(card);
        // Counts taps relative to the value read before the click, so earlier tests that tapped
        // the card do not matter.
        const int before = m_window->property("cardTaps").toInt();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, card->mapToScene(QPointF(30, 30)).toPoint());
        QCOMPARE(m_window->property("cardTaps").toInt(), before + 1);
        // A card without tappable set takes no taps.
        QQuickItem *plain = item(QStringLiteral("plainCard"));
        // The plain card's tap area exists but is disabled.
        QVERIFY(!item(QStringLiteral("cardTapArea"), plain)->isEnabled());
    }

    void menuRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("titleColor");
        QTest::addColumn<bool>("chevron");

        // Rows: the row's object name, the look, the accent for its icon and tile, the title
        // colour, and whether the chevron shows.
        QTest::newRow("tappable: primary, chevron") << "plainRow" << false << QColor("#1557F0")
                                                    << QColor("#0F1B33") << true;
        QTest::newRow("tappable, dark: dark primary") << "plainRow" << true << QColor("#6FA2FF")
                                                      << QColor("#E7ECF7") << true;
        QTest::newRow("own colour") << "trailingRow" << false << QColor("#12B886") << QColor("#0F1B33") << true;
        QTest::newRow("no tap: no chevron") << "staticRow" << false << QColor("#1557F0") << QColor("#0F1B33")
                                            << false;
        QTest::newRow("danger: red, no chevron though tappable")
            << "dangerRow" << false << QColor("#E5484D") << QColor("#E5484D") << false;
        QTest::newRow("danger, dark: the same red") << "dangerRow" << true << QColor("#E5484D")
                                                    << QColor("#E5484D") << false;
    }

    void menuRows()
    {
        QFETCH(QString, row);
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QColor, titleColor);
        QFETCH(bool, chevron);

        setDark(dark);
        QQuickItem *rowItem = item(row);
        QVERIFY(rowItem);
        QColor tileExpected = accent;
        // The tile is the accent at 12 % alpha. rgb() leaves alpha out, so the colour is compared
        // exactly and the alpha only within 0.01: with 8-bit alpha, 0.12 of 255 is 30.6, which
        // reads back as about 0.1216.
        tileExpected.setAlphaF(0.12f);
        const QColor tile = colorOf(item(QStringLiteral("menuRowTile"), rowItem));
        QCOMPARE(tile.rgb(), tileExpected.rgb());
        QVERIFY(qAbs(tile.alphaF() - 0.12) < 0.01);
        QCOMPARE(colorOf(item(QStringLiteral("menuRowIcon"), rowItem)), accent);
        QCOMPARE(colorOf(item(QStringLiteral("menuRowTitle"), rowItem)), titleColor);
        QCOMPARE(item(QStringLiteral("menuRowChevron"), rowItem)->isVisible(), chevron);

        // Content starts 16 in; the title 14 after the 34-wide tile, where dividers start.
        QQuickItem *tileItem = item(QStringLiteral("menuRowTile"), rowItem);
        // The title starts at 16 + 34 + 14 = 64, the same x where rowDivider expects the divider
        // line to start.
        QCOMPARE(tileItem->mapToItem(rowItem, QPointF(0, 0)).x(), 16.0);
        QCOMPARE(tileItem->width(), 34.0);
        QCOMPARE(item(QStringLiteral("menuRowTitle"), rowItem)->mapToItem(rowItem, QPointF(0, 0)).x(), 64.0);
    }

    void tappingRows()
    {
        const int rowTaps = m_window->property("rowTaps").toInt();
        const int dangerTaps = m_window->property("dangerTaps").toInt();
        QQuickItem *plain = item(QStringLiteral("plainRow"));
        QQuickItem *danger = item(QStringLiteral("dangerRow"));
        // The plain row is clicked near its right end and the danger row at x 100, both 20 down,
        // so each tap lands inside its own row.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, plain->mapToScene(QPointF(plain->width() - 10, 20)).toPoint());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, danger->mapToScene(QPointF(100, 20)).toPoint());
        QCOMPARE(m_window->property("rowTaps").toInt(), rowTaps + 1);
        QCOMPARE(m_window->property("dangerTaps").toInt(), dangerTaps + 1);
    }

    void rowDivider()
    {
        QQuickItem *divider = item(QStringLiteral("divider"));
        QQuickItem *line = item(QStringLiteral("dividerLine"), divider);
        QCOMPARE(divider->height(), 1.0);
        QCOMPARE(line->x(), 64.0);
        QCOMPARE(line->x() + line->width(), divider->width() - 16);
        QCOMPARE(line->height(), 1.0);
        QColor expected("#E3E8F2");
        expected.setAlphaF(0.4f);
        QCOMPARE(colorOf(line).rgb(), expected.rgb());
        QVERIFY(qAbs(colorOf(line).alphaF() - 0.4) < 0.01);
    }

    void brandMark_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<QList<qreal>>("radii");
        QTest::addColumn<bool>("logo");

        // The default radius is 0.22 of the size: 18.48 at 84, and 8.36 at 38, as the next row
        // writes out.
        QTest::newRow("84, default radius") << "brand84" << 84.0 << QList<qreal>(4, 84 * 0.22) << true;
        QTest::newRow("38, default radius 8.36") << "brand38" << 38.0 << QList<qreal>(4, 8.36) << true;
        QTest::newRow("60, radius 30: a circle") << "brand60" << 60.0 << QList<qreal>(4, 30) << true;
        // The values follow the order of the corners array in brandMark: top-left, top-right,
        // bottom-right, bottom-left. So the top-left and bottom-right corners are 16.
        QTest::newRow("32, one radius per corner") << "brand32" << 32.0 << QList<qreal>{16, 4, 16, 4} << true;
        QTest::newRow("missing logo: the shield") << "brandMissing" << 84.0 << QList<qreal>(4, 84 * 0.22) << false;
    }

    void brandMark()
    {
        QFETCH(QString, mark);
        QFETCH(qreal, size);
        QFETCH(QList<qreal>, radii);
        QFETCH(bool, logo);

        QQuickItem *markItem = item(mark);
        QVERIFY(markItem);
        QCOMPARE(markItem->width(), size);
        QCOMPARE(markItem->height(), size);
        QQuickItem *image = item(QStringLiteral("brandLogo"), markItem);
        QQuickItem *shield = item(QStringLiteral("brandShield"), markItem);
        QCOMPARE(image->isVisible(), logo);
        QCOMPARE(shield->isVisible(), !logo);
        const char *corners[] = {"topLeftRadius", "topRightRadius", "bottomRightRadius", "bottomLeftRadius"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qFuzzyCompare(image->property(corners[i]).toReal(), radii[i]), corners[i]);
        if (logo) {
            // The corner is cut away: the page shows through at the very corner.
            const QColor page = pixelAt(markItem, QPointF(0.5, -2));
            QVERIFY2(near(pixelAt(markItem, QPointF(0.5, 0.5)), page), qPrintable(page.name()));
            QVERIFY(!near(pixelAt(markItem, QPointF(size / 2, size * 0.9)), page));
        } else {
            // The shield keeps the footprint: 0.7 of the size, centred, in primary.
            QCOMPARE(shield->width(), size * 0.7);
            QCOMPARE(shield->mapToItem(markItem, QPointF(0, 0)).x(), size * 0.15);
            bool primarySeen = false;
            const QImage picture = m_window->grabWindow();
            const QRectF area = shield->mapRectToScene(QRectF(0, 0, shield->width(), shield->height()));
            // Scans the shield's scene rectangle in the grabbed picture and stops at the first
            // pixel that is exactly the primary colour.
            for (int y = int(area.top()); y < int(area.bottom()) && !primarySeen; ++y) {
                for (int x = int(area.left()); x < int(area.right()) && !primarySeen; ++x)
                    primarySeen = picture.pixelColor(x, y) == QColor("#1557F0");
            }
            QVERIFY(primarySeen);
        }
    }

    void tags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<qreal>("backgroundAlpha");
        QTest::addColumn<QColor>("text");

        // A filled tag has its colour at full alpha behind white text. A tinted tag has the same
        // colour for its text, with the background at 0.12 alpha.
        QTest::newRow("filled: colour behind white") << "filledTag" << QColor("#E5484D") << 1.0 << QColor("white");
        QTest::newRow("tinted: colour at 12 %") << "tintedTag" << QColor("#1557F0") << 0.12 << QColor("#1557F0");
    }

    void tags()
    {
        QFETCH(QString, tag);
        QFETCH(QColor, background);
        QFETCH(qreal, backgroundAlpha);
        QFETCH(QColor, text);

        QQuickItem *tagItem = item(tag);
        QQuickItem *pill = item(QStringLiteral("tagPill"), tagItem);
        QCOMPARE(colorOf(pill).rgb(), background.rgb());
        QVERIFY(qAbs(colorOf(pill).alphaF() - backgroundAlpha) < 0.01);
        // A radius of half the height rounds both ends of the pill into semicircles.
        QCOMPARE(pill->property("radius").toReal(), pill->height() / 2);
        QQuickItem *label = item(QStringLiteral("tagLabel"), tagItem);
        QCOMPARE(colorOf(label), text);
        const QFont font = label->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), 11);
        QCOMPARE(font.weight(), QFont::Bold);
    }

    void segmentedButton()
    {
        QQuickItem *dark = item(QStringLiteral("themeSegments_dark"));
        QVERIFY(dark);
        // Clicks the middle of the dark segment, 10 down from its top. The window's segment
        // property records which choice was made.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, dark->mapToScene(QPointF(dark->width() / 2, 10)).toPoint());
        QCOMPARE(m_window->property("segment").toString(), QStringLiteral("dark"));
        QVERIFY(dark->property("isSelected").toBool());
        // Selecting dark clears the selection of the system segment.
        QVERIFY(!item(QStringLiteral("themeSegments_system"))->property("isSelected").toBool());
    }

    // Pictures of every component in both looks, beside the test logs, for a person to look at.
    void pictures_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void pictures()
    {
        QFETCH(bool, dark);
        setDark(dark);
        // Waits until the notice is fully opaque, so the picture shows it and not a fade.
        m_app->notices()->show(QStringLiteral("Selected Japan"));
        QTRY_VERIFY(item(QStringLiteral("notice"))->opacity() == 1.0);
        // The mouse is moved away from every component again, so no hover tint shows in the
        // picture.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 2, m_window->height() - 2));
        const QString path =
            WindowCapture::save(m_window, dark ? QStringLiteral("components-dark") : QStringLiteral("components-light"));
        // An empty path means the picture was not saved.
        QVERIFY(!path.isEmpty());
        // Dismissed so that the next row's notice becomes current instead of waiting in the queue
        // behind this one.
        m_app->notices()->dismiss();
        // The danger red is the same in both looks.
        QCOMPARE(colorOf(item(QStringLiteral("dangerSwatch"))), QColor("#E5484D"));
    }
};

QTEST_MAIN(TestDesignComponents)
#include "tst_design_components.moc"

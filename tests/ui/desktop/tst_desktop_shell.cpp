// The desktop shell of a signed-in user from real starts against the development service: the
// sidebar's entries and membership card, the top bar's membership pill, and panes that live as
// long as the shell.
#include "app/vpn_app.h"
#include "core/format.h"
#include "core/preference_keys.h"
#include "support/app_under_test.h"
#include "support/dev_service_process.h"
#include "support/quick_driver.h"
#include "support/quick_items.h"
#include "support/test_support.h"

#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(TavrinPlugin)

using QuickDriver::click;
using QuickDriver::shown;

namespace {

// Listed in tile order: pane i belongs to tile i and to shell index i, so index 4 is
// "settingsPane".
const QStringList paneNames = {QStringLiteral("homePane"), QStringLiteral("nodesPane"), QStringLiteral("plansPane"),
                               QStringLiteral("profilePane"), QStringLiteral("settingsPane")};

} // namespace

class TestDesktopShell : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DevServiceProcess> m_service;
    std::unique_ptr<AppUnderTest> m_run;

    QQuickWindow *window() const { return m_run->window(); }
    QQuickItem *item(const QString &name) const { return m_run->item(name); }
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    // The shell's "index" property holds the selected entry.
    int shellIndex() const { return item(QStringLiteral("desktopShell"))->property("index").toInt(); }
    // Tiles are named "navTile" followed by the index, for example "navTile3".
    QQuickItem *tile(int index) const { return item(QStringLiteral("navTile") + QString::number(index)); }

    // Signed in with a token from the service; false when the shell did not come up.
    bool startSignedIn(const QString &account = DevServiceProcess::kDemoAccount,
                       const QString &language = QStringLiteral("en"))
    {
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, language);
        // The token comes from the service before the app starts, so the app starts signed in.
        // With no token it returns false and the app is not started.
        const QString token = m_service->signIn(account);
        if (token.isEmpty())
            return false;
        m_run->setToken(token);
        if (!m_run->startAndWaitFor(QStringLiteral("desktopShell")))
            return false;
        // Away from every control: no hover in what is read.
        QTest::mouseMove(window(), QPoint(window()->width() - 4, window()->height() - 4));
        return true;
    }

    // What differs from "only the pane of entry `index` is shown and only its tile is
    // highlighted"; empty when nothing does.
    QString differenceFromSelected(int index) const
    {
        // The shell's index is checked first. Then, for each entry, the pane's visibility, the
        // tile's "selected" flag and the label colour are checked, and the first mismatch is
        // returned: at index 2 with the home pane still shown, the result is "homePane shown".
        if (shellIndex() != index)
            return QStringLiteral("selected entry %1").arg(shellIndex());
        for (int i = 0; i < paneNames.size(); ++i) {
            if (shown(item(paneNames.at(i))) != (i == index))
                return paneNames.at(i) + (i == index ? QStringLiteral(" hidden") : QStringLiteral(" shown"));
            if (tile(i)->property("selected").toBool() != (i == index))
                return QStringLiteral("tile %1 selection").arg(i);
            const QColor label = item(QStringLiteral("navTile%1Label").arg(i))->property("color").value<QColor>();
            // Compared by rgb alone, ignoring alpha. The value is the one given as primary for the
            // light look below, so only the selected tile's label may have it.
            if ((label.rgb() == QColor("#1557F0").rgb()) != (i == index))
                return QStringLiteral("tile %1 label colour %2").arg(i).arg(label.name());
        }
        return {};
    }

    // A gradient item's stops as "position colour" texts.
    static QStringList gradientColours(QQuickItem *gradient)
    {
        QStringList stops;
        // A missing gradient item yields an empty list, so the comparison fails with nothing
        // listed instead of dereferencing null.
        if (!gradient)
            return stops;
        // Reads the gradient item's "stops" property; each stop is a map with "position" and
        // "color", formatted like "0.45 #F7B84B".
        for (const QVariant &stop : gradient->property("stops").toList()) {
            const QVariantMap map = stop.toMap();
            stops << QStringLiteral("%1 %2").arg(map.value(QStringLiteral("position")).toReal())
                         .arg(QColor(map.value(QStringLiteral("color")).toString()).name().toUpper());
        }
        return stops;
    }

    // The stops expected for both the membership card and the active pill.
    static QStringList goldStops() { return {"0 #FFD27A", "0.45 #F7B84B", "1 #E8891A"}; }

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh service; its log becomes the failure message when it does not
        // run.
        m_service = std::make_unique<DevServiceProcess>();
        QVERIFY2(m_service->running(), qPrintable(m_service->log()));
    }

    void cleanup()
    {
        // The app is destroyed before its service.
        m_run.reset();
        m_service.reset();
    }

    void sidebarShowsTheEntriesAndTheBrand_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("tagline");

        // Labels in tile order, 0 to 4.
        QTest::newRow("en") << "en" << QStringList{"Boost", "Locations", "Premium", "Me", "Settings"}
                            << "One-tap speed, simple to use";
        QTest::newRow("zh") << "zh" << QStringList{"加速", "线路", "会员", "我的", "设置"} << "一键加速，简单好用";
        QTest::newRow("zh_Hant") << "zh_Hant" << QStringList{"加速", "線路", "會員", "我的", "設定"}
                                 << "一鍵加速，簡單好用";
    }

    void sidebarShowsTheEntriesAndTheBrand()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        QFETCH(QString, tagline);

        QVERIFY(startSignedIn(DevServiceProcess::kDemoAccount, language));
        QCOMPARE(item(QStringLiteral("sidebar"))->width(), 240.0);
        QCOMPARE(textOf(QStringLiteral("sidebarBrand")), QStringLiteral("Tavrin"));
        QCOMPARE(textOf(QStringLiteral("sidebarTagline")), tagline);
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(textOf(QStringLiteral("navTile%1Label").arg(i)), labels.at(i));
        // The shell starts on the first entry.
        QCOMPARE(differenceFromSelected(0), QString());
    }

    // The card and the pill read the membership of the signed-in user.
    void membershipInTheCardAndThePill_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");     // empty: the days-left text of the record
        QTest::addColumn<QString>("subtitle");  // empty: the expiry text of the record
        QTest::addColumn<bool>("active");

        QTest::newRow("active, en") << DevServiceProcess::kDemoAccount << "en" << "" << "" << true;
        QTest::newRow("active, zh") << DevServiceProcess::kDemoAccount << "zh" << "" << "" << true;
        QTest::newRow("none, en") << DevServiceProcess::kFreeAccount << "en" << "No Premium" << "Get Premium" << false;
        QTest::newRow("none, zh_Hant") << DevServiceProcess::kFreeAccount << "zh_Hant" << "未開通會員" << "立即開通"
                                       << false;
        QTest::newRow("expired, en") << DevServiceProcess::kExpiredAccount << "en" << "Premium expired"
                                     << "Get Premium" << false;
        QTest::newRow("expired, zh") << DevServiceProcess::kExpiredAccount << "zh" << "会员已到期" << "立即开通"
                                     << false;
    }

    void membershipInTheCardAndThePill()
    {
        QFETCH(QString, account);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, active);

        QVERIFY(startSignedIn(account, language));
        // Only the active demo rows leave the texts empty; their expected texts are built from the
        // live record.
        if (title.isEmpty()) {
            // The demo membership runs 30 days from the service's start.
            const QJsonValue expiresAt = m_run->app().session()->subscription()->value(QStringLiteral("expires_at"));
            const QString date = Fmt::date(expiresAt, LocaleId::parse(language));
            // The fixed 30 holds because the service was started in init for this very test; the
            // Chinese text covers the only non-English active row, "zh".
            title = language == QLatin1String("en") ? QStringLiteral("30 days of Premium left")
                                                    : QStringLiteral("会员剩余 30 天");
            subtitle = language == QLatin1String("en") ? QStringLiteral("Expires ") + date
                                                       : date + QStringLiteral(" 到期");
        }
        QCOMPARE(textOf(QStringLiteral("sidebarMemberTitle")), title);
        QCOMPARE(textOf(QStringLiteral("sidebarMemberSubtitle")), subtitle);
        // The pill repeats the card's title text.
        QCOMPARE(textOf(QStringLiteral("membershipPillText")), title);
        const QColor pillText = item(QStringLiteral("membershipPillText"))->property("color").value<QColor>();
        // One colour for active rows and another for every inactive one; no-membership and expired
        // rows share it.
        QCOMPARE(pillText, active ? QColor("#5A3A06") : QColor("#E8891A"));
        // The home pane leaves the brand to the sidebar.
        QVERIFY(!shown(item(QStringLiteral("topBarBrand"))));
    }

    // Tiles, the membership card and the pill move between the entries; the panes are the same
    // objects throughout, hidden rather than rebuilt.
    void navigationKeepsThePanes()
    {
        QVERIFY(startSignedIn());
        // QPointer: a pane destroyed along the way would read as null and fail the final
        // comparison.
        QList<QPointer<QQuickItem>> panes;
        for (const QString &name : paneNames) {
            panes.append(item(name));
            QVERIFY2(panes.last(), qPrintable(name));
        }
        // A row deep inside the settings pane is kept too, to show that the pane's contents are
        // not rebuilt either.
        QPointer<QQuickItem> settingsRow = QuickItems::find(panes.at(4), QStringLiteral("languageRow_en"));
        QVERIFY(settingsRow);

        // Visits every entry, including a step from 4 back to 0 and then to 4 again; after each
        // click exactly one pane and one tile must be selected.
        for (int index : {4, 1, 3, 2, 0, 4}) {
            click(window(), tile(index));
            QCOMPARE(differenceFromSelected(index), QString());
        }
        // The selected entry again: nothing changes.
        click(window(), tile(4));
        QCOMPARE(differenceFromSelected(4), QString());

        // The membership card leads to entry 2. Entry 0 is selected again before the pill is
        // clicked, so the pill has to change the entry rather than find it already on 2.
        click(window(), item(QStringLiteral("sidebarMemberCard")));
        QCOMPARE(differenceFromSelected(2), QString());
        click(window(), tile(0));
        click(window(), item(QStringLiteral("membershipPill")));
        QCOMPARE(differenceFromSelected(2), QString());

        // Every pane is still the object first recorded.
        for (int i = 0; i < paneNames.size(); ++i)
            QCOMPARE(item(paneNames.at(i)), panes.at(i).data());
        QCOMPARE(QuickItems::find(panes.at(4), QStringLiteral("languageRow_en")), settingsRow.data());
    }

    // A new shell, after signing out and in again, starts on the first entry.
    void aNewShellStartsOnTheFirstEntry()
    {
        QVERIFY(startSignedIn());
        click(window(), tile(3));
        QCOMPARE(differenceFromSelected(3), QString());
        // Kept as a QPointer, so it turns null once the old shell is destroyed.
        QPointer<QQuickItem> shell = item(QStringLiteral("desktopShell"));

        Session *session = m_run->app().session();
        // Signs out and in again through the session itself, not through the UI.
        runTask(session->logout());
        // Waits until the old shell object is gone, so the shell found next is a new one.
        QTRY_VERIFY(!shell);
        runTask(session->login(DevServiceProcess::kDemoAccount, DevServiceProcess::kDemoPassword));
        QTRY_VERIFY(item(QStringLiteral("desktopShell")));
        // The new shell is on entry 0 even though the old one was left on entry 3.
        QCOMPARE(differenceFromSelected(0), QString());
    }

    // The sidebar, its tiles and card, and the top bar's pill in the sizes, weights and colour
    // roles of the look, in both looks.
    void lookOfTheSidebarAndThePill_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QColor>("card");          // surfaceContainerLowest
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("onSurface");
        QTest::addColumn<QColor>("onSurfaceVariant");
        QTest::addColumn<QColor>("outlineVariant");

        // One row per look, so the gold pill is checked in the light look and the bordered pill in
        // the dark look.
        QTest::newRow("light, active") << "light" << DevServiceProcess::kDemoAccount << QColor("#FFFFFF")
                                       << QColor("#1557F0") << QColor("#0F1B33") << QColor("#5B6784")
                                       << QColor("#E3E8F2");
        QTest::newRow("dark, none") << "dark" << DevServiceProcess::kFreeAccount << QColor("#172036")
                                    << QColor("#6FA2FF") << QColor("#E7ECF7") << QColor("#9AA6BF")
                                    << QColor("#2A3552");
    }

    void lookOfTheSidebarAndThePill()
    {
        QFETCH(QString, theme);
        QFETCH(QString, account);
        QFETCH(QColor, card);
        QFETCH(QColor, primary);
        QFETCH(QColor, onSurface);
        QFETCH(QColor, onSurfaceVariant);
        QFETCH(QColor, outlineVariant);
        // Of the two accounts used in these rows, only the demo account counts as active.
        const bool active = account == DevServiceProcess::kDemoAccount;
        // Reads a colour property by item name, "color" unless another property is named.
        const auto colour = [this](const QString &name, const char *property = "color") {
            return item(name)->property(property).value<QColor>();
        };
        const auto font = [this](const QString &name) { return item(name)->property("font").value<QFont>(); };
        // Takes the colour by value and returns the copy with its alpha replaced, for example
        // outline-variant at 0.7.
        const auto withAlpha = [](QColor c, qreal a) {
            c.setAlphaF(a);
            return c;
        };

        // The same start as startSignedIn, with the theme preference set before the app starts.
        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, QStringLiteral("en"));
        m_run->setPreference(PreferenceKeys::themeMode, theme);
        m_run->setToken(m_service->signIn(account));
        QVERIFY(m_run->startAndWaitFor(QStringLiteral("desktopShell")));
        QTest::mouseMove(window(), QPoint(window()->width() - 4, window()->height() - 4));

        // The sidebar: 240 wide, the card colour, a hairline in outline-variant at 70 %.
        QCOMPARE(item(QStringLiteral("sidebar"))->width(), 240.0);
        QCOMPARE(colour(QStringLiteral("sidebar")), card);
        QCOMPARE(colour(QStringLiteral("sidebarEdge")), withAlpha(outlineVariant, 0.7));
        QCOMPARE(item(QStringLiteral("sidebarBrandMark"))->width(), 38.0);
        QCOMPARE(font(QStringLiteral("sidebarBrand")).pixelSize(), 19);
        QCOMPARE(font(QStringLiteral("sidebarBrand")).weight(), QFont::ExtraBold);
        QCOMPARE(font(QStringLiteral("sidebarBrand")).letterSpacing(), 1.0);
        QCOMPARE(colour(QStringLiteral("sidebarBrand")), onSurface);
        QCOMPARE(font(QStringLiteral("sidebarTagline")).pixelSize(), 11);
        QCOMPARE(colour(QStringLiteral("sidebarTagline")), onSurfaceVariant);
        QCOMPARE(item(QStringLiteral("sidebarTagline"))->property("maximumLineCount").toInt(), 1);

        // Tiles: radius 14; selected in primary at 700 on primary at 10 %, the others in
        // on-surface at 500 with the icon in on-surface-variant, on nothing.
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("navTile%1").arg(i);
            // Nothing has been clicked, so entry 0 is the selected tile.
            const bool selected = i == 0;
            QCOMPARE(item(name + QStringLiteral("Background"))->property("radius").toReal(), 14.0);
            QCOMPARE(colour(name + QStringLiteral("Background")),
                     selected ? withAlpha(primary, 0.10) : QColor(Qt::transparent));
            QCOMPARE(item(name + QStringLiteral("Icon"))->property("size").toReal(), 22.0);
            QCOMPARE(colour(name + QStringLiteral("Icon")), selected ? primary : onSurfaceVariant);
            QCOMPARE(font(name + QStringLiteral("Label")).pixelSize(), 15);
            QCOMPARE(font(name + QStringLiteral("Label")).weight(), selected ? QFont::Bold : QFont::Medium);
            QCOMPARE(colour(name + QStringLiteral("Label")), selected ? primary : onSurface);
            // Inside the sidebar, with a margin on each side.
            const QRectF inSidebar = tile(i)->mapRectToItem(item(QStringLiteral("sidebar")),
                                                            QRectF(0, 0, tile(i)->width(), tile(i)->height()));
            QVERIFY(inSidebar.left() > 0 && inSidebar.right() < 240 - 1);
        }

        // The membership card: radius 14 on gold, all in the dark gold text colour.
        const QColor goldText("#5A3A06");
        QQuickItem *memberCard = item(QStringLiteral("sidebarMemberCard"));
        QCOMPARE(memberCard->property("radius").toReal(), 14.0);
        // The card's gradient item is found by name inside the card.
        QCOMPARE(gradientColours(QuickItems::find(memberCard, QStringLiteral("cardGradient"))), goldStops());
        QCOMPARE(item(QStringLiteral("sidebarMemberIcon"))->property("size").toReal(), 26.0);
        QCOMPARE(colour(QStringLiteral("sidebarMemberIcon")), goldText);
        QCOMPARE(colour(QStringLiteral("sidebarMemberChevron")), goldText);
        QCOMPARE(item(QStringLiteral("sidebarMemberChevron"))->property("name").toString(),
                 QStringLiteral("chevron_right"));
        QCOMPARE(font(QStringLiteral("sidebarMemberTitle")).pixelSize(), 13);
        QCOMPARE(font(QStringLiteral("sidebarMemberTitle")).weight(), QFont::ExtraBold);
        QCOMPARE(colour(QStringLiteral("sidebarMemberTitle")), goldText);
        QCOMPARE(colour(QStringLiteral("sidebarMemberSubtitle")), withAlpha(goldText, 0.8));
        // The card sits at the foot of the sidebar.
        const QRectF cardInSidebar = memberCard->mapRectToItem(
            item(QStringLiteral("sidebar")), QRectF(0, 0, memberCard->width(), memberCard->height()));
        // The card's bottom lies within 40 px of the window's bottom edge.
        QVERIFY(cardInSidebar.bottom() > window()->height() - 40);

        // The top bar: 48 high; the pill on gold when active, else on the card colour with an
        // orange border at 50 %.
        QCOMPARE(item(QStringLiteral("topBar"))->height(), 48.0);
        QCOMPARE(item(QStringLiteral("membershipPillIcon"))->property("size").toReal(), 17.0);
        QCOMPARE(font(QStringLiteral("membershipPillText")).weight(), QFont::Bold);
        QQuickItem *pill = item(QStringLiteral("membershipPill"));
        const QRectF pillInBar = pill->mapRectToItem(item(QStringLiteral("topBar")),
                                                     QRectF(0, 0, pill->width(), pill->height()));
        // The pill's right edge meets the top bar's right edge exactly.
        QCOMPARE(pillInBar.right(), item(QStringLiteral("topBar"))->width());
        QQuickItem *fill = QuickItems::find(pill, QStringLiteral("membershipPillFill"));
        QQuickItem *gold = QuickItems::find(pill, QStringLiteral("membershipPillGradient"));
        // Exactly one pill background is shown: the gradient when the membership is active, the
        // plain fill otherwise.
        QCOMPARE(shown(gold), active);
        QCOMPARE(shown(fill), !active);
        if (active) {
            QCOMPARE(gradientColours(gold), goldStops());
            QCOMPARE(colour(QStringLiteral("membershipPillIcon")), goldText);
        } else {
            QCOMPARE(fill->property("color").value<QColor>(), card);
            QCOMPARE(fill->property("border").value<QObject *>()->property("color").value<QColor>(),
                     withAlpha(QColor("#E8891A"), 0.5));
            QCOMPARE(colour(QStringLiteral("membershipPillIcon")), QColor("#E8891A"));
        }
        // Checked in both rows, even where the fill is hidden: a radius of half the height rounds
        // the ends fully, so a 32-high pill needs 16.
        QCOMPARE(fill->property("radius").toReal(), pill->height() / 2);
    }

    // Every tile shows the outlined form of its glyph, the selected one the round form, and they
    // change over with the selection; on screen the selected icon is drawn in primary and the
    // others in on-surface-variant (tinted, not blank, not left black).
    void navIconsFollowTheSelection_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("onSurfaceVariant");

        QTest::newRow("light") << "light" << QColor("#1557F0") << QColor("#5B6784");
        QTest::newRow("dark") << "dark" << QColor("#6FA2FF") << QColor("#9AA6BF");
    }

    void navIconsFollowTheSelection()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, primary);
        QFETCH(QColor, onSurfaceVariant);
        // Glyph names in tile order.
        const QStringList glyphs = {"bolt", "public", "workspace_premium", "person", "settings"};
        const auto icon = [this](int i) { return item(QStringLiteral("navTile%1Icon").arg(i)); };
        // The icon's pixels within a few steps of a colour, in a picture of the window.
        const auto pixelsOf = [this](const QImage &picture, QQuickItem *icon, const QColor &colour) {
            // The icon's scene rectangle is scaled by the picture's device pixel ratio: at ratio
            // 2, a 22-square icon at (10, 100) gives a box from (20, 200) to (64, 244). A pixel
            // counts when red, green and blue are each within 6 of the colour; the box's last row
            // and column are left out.
            const qreal dpr = picture.devicePixelRatio();
            const QRectF scene = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
            const QRect box(QPointF(scene.topLeft() * dpr).toPoint(), QPointF(scene.bottomRight() * dpr).toPoint());
            int count = 0;
            for (int y = box.top(); y < box.bottom(); ++y) {
                for (int x = box.left(); x < box.right(); ++x) {
                    const QColor p = picture.pixelColor(x, y);
                    if (qAbs(p.red() - colour.red()) <= 6 && qAbs(p.green() - colour.green()) <= 6
                        && qAbs(p.blue() - colour.blue()) <= 6)
                        ++count;
                }
            }
            return count;
        };

        m_run = std::make_unique<AppUnderTest>();
        m_run->setApiBaseOverride(m_service->baseUrl());
        m_run->setPreference(PreferenceKeys::locale, QStringLiteral("en"));
        m_run->setPreference(PreferenceKeys::themeMode, theme);
        m_run->setToken(m_service->signIn(DevServiceProcess::kDemoAccount));
        QVERIFY(m_run->startAndWaitFor(QStringLiteral("desktopShell")));

        // Each entry is visited once, starting on 0 without a click.
        for (int selected : {0, 3, 1, 4, 2}) {
            if (selected != 0)
                click(window(), tile(selected));
            // The mouse is moved away after each click, so hover tinting stays out of the grabbed
            // picture.
            QTest::mouseMove(window(), QPoint(window()->width() - 4, window()->height() - 4));
            QCOMPARE(shellIndex(), selected);
            const QImage picture = window()->grabWindow();
            for (int i = 0; i < glyphs.size(); ++i) {
                const bool isSelected = i == selected;
                const QString expected =
                    (isSelected ? QStringLiteral("round/") : QStringLiteral("outlined/")) + glyphs.at(i);
                QCOMPARE(icon(i)->property("name").toString(), expected);
                // The glyph must report ready before its pixels are counted, or a blank icon would
                // read as zero in the other colour.
                QVERIFY2(icon(i)->property("ready").toBool(), qPrintable(expected));
                // The icon must show its own colour and none of the other one; the selected tile
                // uses primary and the rest use on-surface-variant.
                const int own = pixelsOf(picture, icon(i), isSelected ? primary : onSurfaceVariant);
                const int other = pixelsOf(picture, icon(i), isSelected ? onSurfaceVariant : primary);
                // A 22 square: every glyph covers far more than 20 pixels in full.
                QVERIFY2(own > 20, qPrintable(QStringLiteral("%1 when %2: %3 pixels in its colour")
                                                  .arg(expected).arg(selected).arg(own)));
                QVERIFY2(other == 0, qPrintable(QStringLiteral("%1 when %2: %3 pixels in the other colour")
                                                    .arg(expected).arg(selected).arg(other)));
            }
        }
    }
};

// Runs every private slot as a test; the moc include serves the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"

// The icons built in as SVG: drawn in one colour at the asked size, nothing for a name that is
// not one of them, and drawn by TavSvgIcon at the screen's pixel size (this test runs with the
// whole screen scaled by 2, as on a high-density display).
#include "ui/svg_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(TavrinPlugin)

namespace {

const QStringList glyphs = {"bolt", "public", "workspace_premium", "person", "settings"};

// The picture over an opaque background, as the window shows it.
QImage over(const QImage &image, const QColor &background)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class TestSvgIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawnInOneColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");

        for (const QString &glyph : glyphs) {
            QTest::addRow("outlined/%s 22", qPrintable(glyph))
                << "outlined/" + glyph << QSize(22, 22) << QColor("#5B6784");
            QTest::addRow("round/%s 44", qPrintable(glyph)) << "round/" + glyph << QSize(44, 44) << QColor("#1557F0");
        }
        // An odd scale (1.25) and a colour that is itself half transparent.
        QTest::newRow("round/bolt 28, half alpha") << "round/bolt" << QSize(28, 28) << QColor(21, 87, 240, 128);
        // A wide box: the icon keeps its square shape in the middle.
        QTest::newRow("round/settings 40x20") << "round/settings" << QSize(40, 20) << QColor("#6FA2FF");
    }

    void drawnInOneColour()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);

        const QImage image = SvgIcon::render(name, size, colour);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        int covered = 0;
        int full = 0;
        int leftEdge = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.alpha() == 0)
                    continue;
                ++covered;
                if (x < (size.width() - size.height()) / 2)
                    ++leftEdge;
                // Every covered pixel has the colour, its coverage only in the alpha.
                QVERIFY2(p.alpha() <= colour.alpha(), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                if (p.alpha() >= colour.alpha() - 1) {
                    ++full;
                    QVERIFY2(qAbs(p.red() - colour.red()) <= 2 && qAbs(p.green() - colour.green()) <= 2
                                 && qAbs(p.blue() - colour.blue()) <= 2,
                             qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(p.name(QColor::HexArgb))));
                }
            }
        }
        // Drawn, and not a filled square.
        QVERIFY2(full > size.height() * size.height() / 20, qPrintable(QString::number(full)));
        QVERIFY2(covered < size.height() * size.height() * 9 / 10, qPrintable(QString::number(covered)));
        QCOMPARE(leftEdge, 0);
    }

    // The two forms of a glyph are two different pictures: the round one filled where the
    // outlined one is a line. (The set draws the bolt and the globe alike in both forms, so
    // they are not here.)
    void formsDiffer_data()
    {
        QTest::addColumn<QString>("glyph");
        for (const char *glyph : {"workspace_premium", "person", "settings"})
            QTest::newRow(glyph) << QString::fromLatin1(glyph);
    }

    void formsDiffer()
    {
        QFETCH(QString, glyph);
        const QImage outlined = SvgIcon::render("outlined/" + glyph, QSize(44, 44), Qt::black);
        const QImage round = SvgIcon::render("round/" + glyph, QSize(44, 44), Qt::black);
        QVERIFY(!outlined.isNull() && !round.isNull());
        // Pixels black in one form and white in the other.
        int differing = 0;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 44; ++x)
                differing += qAbs(qAlpha(outlined.pixel(x, y)) - qAlpha(round.pixel(x, y))) > 128 ? 1 : 0;
        QVERIFY2(differing >= 20, qPrintable(QString::number(differing)));
    }

    void nothingForAnUnknownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");

        QTest::newRow("no such glyph") << "round/rocket" << QSize(22, 22);
        QTest::newRow("no such form") << "sharp/bolt" << QSize(22, 22);
        QTest::newRow("no form") << "bolt" << QSize(22, 22);
        QTest::newRow("empty") << "" << QSize(22, 22);
        QTest::newRow("with extension") << "round/bolt.svg" << QSize(22, 22);
        QTest::newRow("upper case") << "Round/Bolt" << QSize(22, 22);
        QTest::newRow("out of the folder") << "../brand/app_logo" << QSize(22, 22);
        QTest::newRow("empty size") << "round/bolt" << QSize(0, 0);
        QTest::newRow("negative size") << "round/bolt" << QSize(-4, 22);
    }

    void nothingForAnUnknownName()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QVERIFY(SvgIcon::render(name, size, Qt::black).isNull());
    }

    // The item draws the icon at the window's device pixels: what the window shows is the icon
    // rendered at twice its size, not a 22-pixel picture blown up.
    void itemDrawnAtDevicePixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("round/settings") << "round/settings" << QColor("#1557F0");
        QTest::newRow("outlined/workspace_premium") << "outlined/workspace_premium" << QColor("#5B6784");
    }

    void itemDrawnAtDevicePixels()
    {
        QFETCH(QString, name);
        QFETCH(QColor, colour);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::white);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick; import Tavrin;"
                                           " Item { width: 60; height: 60;"
                                           " TavSvgIcon { objectName: 'icon'; x: 10; y: 10; size: 22 } }")));
        QCOMPARE(view.status(), QQuickView::Ready);
        auto *icon = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("icon"));
        QVERIFY(icon);
        icon->setProperty("name", name);
        icon->setProperty("color", colour);
        QVERIFY(icon->property("ready").toBool());
        QCOMPARE(icon->implicitWidth(), 22.0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.devicePixelRatio(), 2.0);

        const QImage picture = view.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shown = picture.copy(20, 20, 44, 44);
        const QImage expected = over(SvgIcon::render(name, QSize(44, 44), colour), Qt::white);
        const int difference = largestDifference(shown, expected);
        QVERIFY2(difference <= 3, qPrintable(QString::number(difference)));

        // Another name that is no icon: nothing drawn, and no failure.
        icon->setProperty("name", QStringLiteral("round/rocket"));
        QVERIFY(!icon->property("ready").toBool());
        QImage white(44, 44, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        const QImage blank = view.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(largestDifference(blank.copy(20, 20, 44, 44), white), 0);
    }
};

int main(int argc, char *argv[])
{
    // Before the application: the scale of every screen.
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestSvgIcon test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_svg_icon.moc"

/*
 * Saves PNG grabs of a Quick window into the artifacts folder, under names cut down to file-safe
 * characters. saveIfFailed() builds the name from the running QTest function and writes only after
 * a failure.
 */
#include "support/window_capture.h"

#include <QDir>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace WindowCapture {

QString folder()
{
    const QString configured = qEnvironmentVariable("TAVRIN_TEST_ARTIFACTS");
    // Read on every call, so a change to the variable takes effect for later pictures.
    return configured.isEmpty() ? QDir::currentPath() : configured;
}

QString save(QQuickWindow *window, const QString &name)
{
    if (!window)
        return {};
    const QImage picture = window->grabWindow();
    if (picture.isNull())
        return {};
    QDir().mkpath(folder());
    // Each run of other characters becomes one underscore: "Test/a b" becomes "Test_a_b".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]+"));
    QString safeName = name;
    safeName.replace(unsafe, QStringLiteral("_"));
    const QString path = QDir(folder()).filePath(safeName + QStringLiteral(".png"));
    return picture.save(path) ? path : QString();
}

void saveIfFailed(QQuickWindow *window)
{
    if (!QTest::currentTestFailed())
        return;
    // Only the last part of the application's path is used: "/build/tst_x" gives "tst_x".
    QString name = QString::fromLatin1(QTest::currentAppName()).section(QLatin1Char('/'), -1)
        + QLatin1Char('-') + QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromUtf8(tag);
    const QString path = save(window, name);
    if (!path.isEmpty())
        qInfo("screenshot of the failed test: %s", qPrintable(path));
}

} // namespace WindowCapture

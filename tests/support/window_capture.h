#pragma once

#include <QImage>
#include <QString>

class QQuickWindow;

// Pictures of a test's window, written to the folder of the test logs (TAVRIN_TEST_ARTIFACTS, or
// the working folder when unset).
namespace WindowCapture {

// The folder pictures go to.
QString folder();
// Saves the window's current picture as <name>.png there and returns the file's path (empty
// when it could not be written).
QString save(QQuickWindow *window, const QString &name);
// When the running test function has failed: saves the window as
// <test class>-<function>[-<data tag>].png. Call it from cleanup().
void saveIfFailed(QQuickWindow *window);

} // namespace WindowCapture

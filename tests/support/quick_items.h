#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

// Finding items of a running QML scene by objectName through the visual tree (items made by a
// Repeater or a Loader are not always QObject children of what shows them).
namespace QuickItems {

// The first item at or below `root`, breadth first, with that objectName; null when none.
QQuickItem *find(QQuickItem *root, const QString &objectName);
// The same below the window's content item (and its overlay, where popups live).
QQuickItem *find(QQuickWindow *window, const QString &objectName);

} // namespace QuickItems

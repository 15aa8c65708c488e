#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

// Acting on a running QML scene the way a person does: mouse clicks at the middle of an item and
// keys typed into the item that has the focus.
namespace QuickDriver {

// A left click at the middle of the item (which must be visible in the window).
void click(QQuickWindow *window, QQuickItem *item);
// Gives the item the keyboard focus, selects what it holds and types the text over it.
void typeInto(QQuickWindow *window, QQuickItem *item, const QString &text);
// Enter, as pressed in the item that has the focus.
void pressEnter(QQuickWindow *window);
// Whether the item and every item above it are visible.
bool shown(const QQuickItem *item);

} // namespace QuickDriver

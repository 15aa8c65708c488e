/*
 * Searches breadth first by objectName through the visual item tree; the window overload starts
 * one level above the content item, so items in the popup overlay are found too.
 */
#include "support/quick_items.h"

#include <QQueue>
#include <QQuickItem>
#include <QQuickWindow>

namespace QuickItems {

QQuickItem *find(QQuickItem *root, const QString &objectName)
{
    // A null root, as from a window that has not loaded, yields null.
    if (!root)
        return nullptr;
    QQueue<QQuickItem *> queue;
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        QQuickItem *item = queue.dequeue();
        // Breadth first: of two items with one name, the shallower one wins.
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem *child : item->childItems())
            queue.enqueue(child);
    }
    return nullptr;
}

QQuickItem *find(QQuickWindow *window, const QString &objectName)
{
    // The content item is a child of the window's root item, beside the popup overlay.
    return window ? find(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                             : window->contentItem(),
                         objectName)
                  : nullptr;
}

} // namespace QuickItems

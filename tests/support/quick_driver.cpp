#include "support/quick_driver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace QuickDriver {

namespace {

QPointF middleOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// Whether a point of the scene lies inside every clipping item above the item, so that a press
// there reaches it.
bool unclipped(const QQuickItem *item, QPointF scenePoint)
{
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip() && !above->contains(above->mapFromScene(scenePoint)))
            return false;
    }
    return true;
}

} // namespace

void click(QQuickWindow *window, QQuickItem *item)
{
    if (!window || !item)
        return;
    // Layouts are settled when a frame is prepared, and items may still be moving or be uncovered
    // by an animation: wait until the middle stays put from one frame to the next and nothing
    // clips it.
    QPointF last(-1e9, -1e9);
    for (int frame = 0; frame < 60; ++frame) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        swapped.wait(200);
        const QPointF now = middleOf(item);
        if (now == last && unclipped(item, now))
            break;
        last = now;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, middleOf(item).toPoint());
}

void typeInto(QQuickWindow *window, QQuickItem *item, const QString &text)
{
    if (!window || !item)
        return;
    item->forceActiveFocus(Qt::MouseFocusReason);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(window, Qt::Key_Delete);
    // One key per character, each carrying its text, so that any character can be typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void pressEnter(QQuickWindow *window)
{
    QTest::keyClick(window, Qt::Key_Return);
}

bool shown(const QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

} // namespace QuickDriver

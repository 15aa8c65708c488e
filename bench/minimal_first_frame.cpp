// The smallest Qt Quick window: prints "first-frame" once its first frame is on screen, then
// ends at once.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { visible: true; width: 1100; height: 720; color: \"#F4F7FC\"\n"
                    "  Text { anchors.centerIn: parent; text: \"Tavrin\" } }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        std::puts("first-frame");
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

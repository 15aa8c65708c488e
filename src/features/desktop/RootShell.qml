import QtQuick
import Tavrin

// What a signed-in user sees: the desktop shell, at every window size.
Item {
    id: rootShell
    objectName: "rootShell"

    function useDesktopShell() {
        return true
    }

    Loader {
        objectName: "shellSlot"
        anchors.fill: parent
        active: rootShell.useDesktopShell()
        source: Qt.resolvedUrl("DesktopShell.qml")
    }
}

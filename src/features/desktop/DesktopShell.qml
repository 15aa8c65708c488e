import QtQuick
import Tavrin

// Placeholder until the desktop shell is built: shows only its name.
Item {
    objectName: "desktopShell"

    property int initialIndex: 0

    Text {
        anchors.centerIn: parent
        text: "DesktopShell"
        color: TavrinTheme.scheme.onSurface
    }
}

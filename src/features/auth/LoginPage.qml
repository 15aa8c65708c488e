import QtQuick
import Tavrin

// Placeholder until the sign-in page is built: shows only its name.
Item {
    objectName: "loginPage"

    Text {
        anchors.centerIn: parent
        text: "LoginPage"
        color: TavrinTheme.scheme.onSurface
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrin

// The application root: the window in the look and language in force, the gate as its content,
// and the notices above everything.
ApplicationWindow {
    id: window
    objectName: "appWindow"

    title: VpnApp.title
    width: 1100
    height: 720
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    locale: Qt.locale(VpnApp.localeName)
    color: TavrinTheme.scheme.surface

    Material.theme: TavrinTheme.isDark ? Material.Dark : Material.Light
    Material.primary: TavrinTheme.scheme.primary
    Material.accent: TavrinTheme.scheme.primary
    Material.background: TavrinTheme.scheme.surface
    Material.foreground: TavrinTheme.scheme.onSurface

    Root {
        anchors.fill: parent
    }

    NoticeHost {}

    // The gate: the progress page while the signed-in state is being restored, the shell when a
    // user is loaded, the sign-in page otherwise. It follows only these two derived values, so a
    // refreshed user record does not rebuild the page.
    component Root: Item {
        objectName: "gate"

        readonly property bool bootstrapping: VpnApp.session.bootstrapping
        readonly property bool signedIn: VpnApp.session.signedIn
        // "restoring", "signedIn" or "signedOut".
        readonly property string gateState: bootstrapping ? "restoring" : signedIn ? "signedIn" : "signedOut"

        Loader {
            objectName: "gatePage"
            anchors.fill: parent
            sourceComponent: parent.gateState === "restoring" ? restoringPage
                : parent.gateState === "signedIn" ? signedInPage : signedOutPage
        }

        Component {
            id: restoringPage
            Item {
                objectName: "restoringPage"
                BusyIndicator {
                    anchors.centerIn: parent
                    running: true
                }
            }
        }

        Component {
            id: signedInPage
            RootShell {}
        }

        // The sign-in page.
        Component {
            id: signedOutPage
            Loader {
                objectName: "signInSlot"
                source: Qt.resolvedUrl("../features/auth/LoginPage.qml")
            }
        }
    }
}

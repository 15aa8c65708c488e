import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin

// Every design component once, in the window setup of the application root, for the component
// tests and for looking at both looks.
ApplicationWindow {
    id: window
    objectName: "galleryWindow"
    width: 1120
    height: 780
    visible: true
    color: TavrinTheme.scheme.surface

    Material.theme: TavrinTheme.isDark ? Material.Dark : Material.Light
    Material.primary: TavrinTheme.scheme.primary
    Material.accent: TavrinTheme.scheme.primary
    Material.background: TavrinTheme.scheme.surface
    Material.foreground: TavrinTheme.scheme.onSurface

    property int cardTaps: 0
    property int rowTaps: 0
    property int dangerTaps: 0
    property string segment: "system"

    Rectangle {
        objectName: "hero"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 140
        gradient: Tav.hero
    }

    TavTitleBar {
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Settings"
        showBack: true
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        anchors.topMargin: 64
        spacing: 28

        ColumnLayout {
            Layout.preferredWidth: 320
            Layout.minimumWidth: 320
            Layout.alignment: Qt.AlignTop
            spacing: 14

            TavSectionTitle {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                title: "ACCOUNT · 帳戶設定"
            }

            TavCard {
                objectName: "rowsCard"
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight

                ColumnLayout {
                    id: rows
                    width: parent.width
                    spacing: 0

                    TavMenuRow {
                        objectName: "plainRow"
                        Layout.fillWidth: true
                        icon: "receipt_long"
                        title: "My orders"
                        tappable: true
                        onTapped: window.rowTaps++
                    }
                    TavRowDivider {
                        objectName: "divider"
                        Layout.fillWidth: true
                    }
                    TavMenuRow {
                        objectName: "trailingRow"
                        Layout.fillWidth: true
                        icon: "devices"
                        title: "My devices"
                        color: Tav.success
                        tappable: true
                        trailing: TavTag { text: "2/3 used"; color: Tav.success }
                    }
                    TavRowDivider { Layout.fillWidth: true }
                    TavMenuRow {
                        objectName: "staticRow"
                        Layout.fillWidth: true
                        icon: "info"
                        title: "Version 2.4.1"
                    }
                    TavRowDivider { Layout.fillWidth: true }
                    TavMenuRow {
                        objectName: "dangerRow"
                        Layout.fillWidth: true
                        icon: "logout"
                        title: "Sign out"
                        danger: true
                        tappable: true
                        onTapped: window.dangerTaps++
                    }
                }
            }

            TavCard {
                objectName: "gradientCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 84
                gradient: Tav.brandGradient
                color: "#FF0000"
                tappable: true
                onTapped: window.cardTaps++

                Text {
                    anchors.centerIn: parent
                    text: "Brand gradient"
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }

            TavCard {
                objectName: "goldCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                radius: 14
                gradient: Tav.goldGradient

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    TavIcon { name: "workspace_premium"; size: 26; color: Tav.goldText }
                    Text {
                        Layout.fillWidth: true
                        text: "5 days of Premium left"
                        elide: Text.ElideRight
                        color: Tav.goldText
                        font.pixelSize: 13
                        font.weight: Font.ExtraBold
                    }
                    TavIcon { name: "chevron_right"; size: 22; color: Tav.goldText }
                }
            }

            TavCard {
                objectName: "plainCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                padding: 16

                Text {
                    text: "Card colour of the look"
                    color: TavrinTheme.scheme.onSurface
                    font.pixelSize: 15
                }
            }

            TavCard {
                objectName: "colouredCard"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                color: TavrinTheme.scheme.primaryContainer
                borderColor: TavrinTheme.scheme.primary
                borderWidth: 1
                padding: 16

                Text {
                    text: "Own colour and outline"
                    color: TavrinTheme.scheme.onPrimaryContainer
                    font.pixelSize: 15
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 300
            Layout.alignment: Qt.AlignTop
            spacing: 16

            RowLayout {
                spacing: 16
                BrandMark { objectName: "brand84"; size: 84 }
                BrandMark { objectName: "brand60"; size: 60; radius: 30 }
                BrandMark { objectName: "brand38"; size: 38 }
                BrandMark { objectName: "brand32"; size: 32; radius: [16, 4, 16, 4] }
            }

            RowLayout {
                spacing: 16
                BrandMark { objectName: "brandMissing"; size: 84; source: "qrc:/assets/brand/missing_logo.png" }
                ColumnLayout {
                    spacing: 8
                    TavTag { objectName: "filledTag"; text: "BEST VALUE"; color: Tav.danger; filled: true }
                    TavTag { objectName: "tintedTag"; text: "Current"; color: TavrinTheme.scheme.primary }
                    TavTag { text: "会员已到期"; color: Tav.membershipOrange }
                }
            }

            EmptyHint {
                objectName: "emptyHint"
                Layout.fillWidth: true
                Layout.topMargin: 10
                icon: "cloud_off"
                title: "Failed to load"
                subtitle: "Network error. Check your connection and try again."

                TavOutlinedButton { objectName: "retryButton"; text: "Retry" }
            }

            TavSegmentedButton {
                objectName: "themeSegments"
                Layout.fillWidth: true
                segments: [
                    { value: "system", label: "System", icon: "brightness_auto" },
                    { value: "light", label: "Light", icon: "light_mode" },
                    { value: "dark", label: "Dark", icon: "dark_mode" }
                ]
                selected: window.segment
                onActivated: value => window.segment = value
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 16

            TavTextField {
                objectName: "emailField"
                Layout.fillWidth: true
                label: "Email"
                leadingIcon: "mail_outline"
                text: "demo@tavrin.example"
            }

            TavTextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                label: "Password"
                hint: "At least 8 characters"
                leadingIcon: "lock_outline"
                echoMode: TextInput.Password
                text: "secret"
                trailing: ToolButton {
                    contentItem: TavIcon { name: "visibility_off"; size: 22; color: TavrinTheme.scheme.onSurfaceVariant }
                }
            }

            TavTextField {
                objectName: "errorField"
                Layout.fillWidth: true
                label: "Nickname (optional)"
                leadingIcon: "badge"
                error: true
            }

            TavFilledButton {
                objectName: "gradientButton"
                Layout.fillWidth: true
                text: "Sign in"
                gradient: Tav.brandGradient
            }

            TavFilledButton {
                objectName: "busyButton"
                Layout.fillWidth: true
                text: "Sign in"
                gradient: Tav.brandGradient
                busy: true
            }

            RowLayout {
                spacing: 12
                TavFilledButton { text: "Save" }
                TavOutlinedButton { text: "Cancel" }
                TavTextButton { text: "No account? Register" }
            }

            Rectangle {
                objectName: "dangerSwatch"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 20
                color: Tav.danger
            }
        }
    }

    NoticeHost {}
}

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrin

// The home screen over the hero background, in one column at most 480 wide. So far it holds its
// top bar with the membership pill; the connection itself is not part of the program yet.
Item {
    id: view
    objectName: "connectView"

    property bool showBrand: true

    // Leads to the shell's Locations entry (the location card).
    signal openLocations()
    // Leads to the shell's Premium entry (the membership pill).
    signal openPremium()

    MembershipSummary {
        id: membership
        session: VpnApp.session
        l10n: VpnApp.l10n
        localeName: VpnApp.localeName
    }

    Rectangle {
        anchors.fill: parent
        gradient: Tav.hero
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 8
        anchors.bottomMargin: 16
        width: Math.min(480, view.width - 2 * 20)
        spacing: 0

        TopBar {
            objectName: "topBar"
            Layout.fillWidth: true
            showBrand: view.showBrand
            active: membership.active
            text: membership.title
            onTapped: view.openPremium()
        }

        Item {
            Layout.fillHeight: true
        }
    }

    // The strip across the top: the brand (when asked for) and the membership pill at the right.
    component TopBar: Item {
        id: bar

        property bool showBrand: true
        // Whether the membership is active, and the pill's words for it.
        property bool active: false
        property string text
        signal tapped()

        implicitHeight: 48

        RowLayout {
            anchors.fill: parent
            spacing: 10

            BrandMark {
                visible: bar.showBrand
                size: 32
            }

            Text {
                objectName: "topBarBrand"
                visible: bar.showBrand
                text: VpnApp.l10n.t.brandName
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                font.letterSpacing: 1.0
                color: TavrinTheme.scheme.onSurface
            }

            Item {
                Layout.fillWidth: true
            }

            T.AbstractButton {
                id: pill
                objectName: "membershipPill"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: pillRow.implicitWidth + 2 * 14
                implicitHeight: 34
                onClicked: bar.tapped()

                background: Item {
                    SoftShadow {
                        radius: pill.height / 2
                    }

                    Rectangle {
                        objectName: "membershipPillFill"
                        anchors.fill: parent
                        radius: height / 2
                        visible: !bar.active
                        color: TavrinTheme.scheme.surfaceContainerLowest
                        border.width: 1
                        border.color: Tav.alpha(Tav.membershipOrange, 0.5)
                    }

                    DiagonalGradient {
                        objectName: "membershipPillGradient"
                        anchors.fill: parent
                        radius: height / 2
                        visible: bar.active
                        stops: Tav.goldGradient
                    }

                    Ripple {
                        clip: true
                        clipRadius: pill.height / 2
                        width: parent.width
                        height: parent.height
                        pressed: pill.pressed
                        anchor: pill
                        active: pill.down || pill.visualFocus || pill.hovered
                        color: bar.active ? Qt.rgba(1, 1, 1, 0.2) : pill.Material.rippleColor
                    }
                }

                contentItem: Item {
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 6

                        TavIcon {
                            objectName: "membershipPillIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            name: "workspace_premium"
                            size: 17
                            color: bar.active ? Tav.goldText : Tav.membershipOrange
                        }

                        Text {
                            objectName: "membershipPillText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: bar.text
                            font.pixelSize: 13  // 12.5, rounded: pixel sizes are whole numbers
                            font.weight: Font.Bold
                            color: bar.active ? Tav.goldText : Tav.membershipOrange
                        }
                    }
                }
            }
        }
    }
}

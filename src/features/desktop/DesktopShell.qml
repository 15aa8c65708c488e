import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrin

// The main window of a signed-in user: the sidebar with the brand, the five navigation entries and
// the membership card, and the selected page filling the rest. The five pages are created once
// with the shell and kept, hidden, while another is shown, so each keeps its state. Pages opened
// over the whole window (from the account page) go onto the shell's stack.
Item {
    id: shell
    objectName: "desktopShell"

    // The entry selected when the shell is first shown.
    property int initialIndex: 0
    // The selected entry; changed only through go().
    property int index: 0

    Component.onCompleted: index = initialIndex

    // Selects a navigation entry (0 to 4); the entry already selected stays as it is.
    function go(newIndex) {
        if (newIndex === index)
            return
        index = newIndex
    }

    // Shows a page over the whole window, with a back arrow that returns here.
    function openPage(component, properties) {
        return stack.push(component, properties || {})
    }

    // The entries in order: icon when not selected (outlined), icon when selected (filled,
    // rounded), catalogue text. The icons are the SVGs of assets/icons.
    readonly property var entries: [
        { icon: "outlined/bolt", selectedIcon: "round/bolt", text: "navBoost" },
        { icon: "outlined/public", selectedIcon: "round/public", text: "navLocations" },
        { icon: "outlined/workspace_premium", selectedIcon: "round/workspace_premium", text: "navPremium" },
        { icon: "outlined/person", selectedIcon: "round/person", text: "navMe" },
        { icon: "outlined/settings", selectedIcon: "round/settings", text: "navSettings" }
    ]

    StackView {
        id: stack
        objectName: "shellStack"
        anchors.fill: parent

        initialItem: Item {
            objectName: "shellMain"

            RowLayout {
                anchors.fill: parent
                spacing: 0

                // The fixed column at the left.
                Rectangle {
                    Layout.preferredWidth: 240
                    Layout.fillHeight: true
                    objectName: "sidebar"
                    color: TavrinTheme.scheme.surfaceContainerLowest

                    // The hairline between the sidebar and the page.
                    Rectangle {
                        objectName: "sidebarEdge"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: 1
                        color: Tav.alpha(TavrinTheme.scheme.outlineVariant, 0.7)
                    }

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 13
                        anchors.topMargin: 20
                        anchors.bottomMargin: 16
                        spacing: 0

                        // The brand header.
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.bottomMargin: 24
                            spacing: 12

                            BrandMark {
                                objectName: "sidebarBrandMark"
                                size: 38
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Text {
                                    objectName: "sidebarBrand"
                                    text: VpnApp.l10n.t.brandName
                                    font.pixelSize: 19
                                    font.weight: Font.ExtraBold
                                    font.letterSpacing: 1.0
                                    color: TavrinTheme.scheme.onSurface
                                }

                                Text {
                                    objectName: "sidebarTagline"
                                    Layout.fillWidth: true
                                    text: VpnApp.l10n.t.sidebarTagline
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: TavrinTheme.scheme.onSurfaceVariant
                                }
                            }
                        }

                        Repeater {
                            model: shell.entries

                            delegate: NavTile {
                                required property var modelData
                                required property int index

                                objectName: "navTile" + index
                                Layout.fillWidth: true
                                Layout.bottomMargin: 4
                                selected: shell.index === index
                                glyph: selected ? modelData.selectedIcon : modelData.icon
                                label: VpnApp.l10n.t[modelData.text]
                                onClicked: shell.go(index)
                            }
                        }

                        Item {
                            Layout.fillHeight: true
                        }

                        SidebarMemberCard {
                            Layout.fillWidth: true
                            onTapped: shell.go(2)
                        }
                    }
                }

                StackLayout {
                    objectName: "shellPages"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: shell.index

                    DesktopHomePane {
                        objectName: "homePane"
                        onOpenLocations: shell.go(1)
                        onOpenPremium: shell.go(2)
                    }

                    // The locations, plans and account pages are not part of the program yet:
                    // their panes carry only their titles.
                    PendingPane {
                        objectName: "nodesPane"
                        title: VpnApp.l10n.t.nodesTitle
                    }

                    PendingPane {
                        objectName: "plansPane"
                        title: VpnApp.l10n.t.plansTitle
                    }

                    PendingPane {
                        objectName: "profilePane"
                        title: VpnApp.l10n.t.profileTitle
                    }

                    SettingsPage {
                        objectName: "settingsPane"
                        embedded: true
                    }
                }
            }
        }
    }

    // One navigation entry: a rounded tile with its icon and label, tinted when selected.
    component NavTile: T.AbstractButton {
        id: tile

        // The icon for the current selection state, a name of TavSvgIcon ("round/bolt").
        property string glyph
        property string label
        property bool selected: false

        implicitHeight: 48
        hoverEnabled: true

        background: Rectangle {
            objectName: tile.objectName + "Background"
            radius: 14
            color: tile.selected ? Tav.alpha(TavrinTheme.scheme.primary, 0.10) : "transparent"

            Ripple {
                clip: true
                clipRadius: 14
                width: parent.width
                height: parent.height
                pressed: tile.pressed
                anchor: tile
                active: tile.down || tile.visualFocus || tile.hovered
                color: tile.Material.rippleColor
            }
        }

        contentItem: RowLayout {
            spacing: 14

            TavSvgIcon {
                objectName: tile.objectName + "Icon"
                Layout.leftMargin: 14
                name: tile.glyph
                size: 22
                color: tile.selected ? TavrinTheme.scheme.primary : TavrinTheme.scheme.onSurfaceVariant
            }

            Text {
                objectName: tile.objectName + "Label"
                Layout.fillWidth: true
                text: tile.label
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: tile.selected ? Font.Bold : Font.Medium
                color: tile.selected ? TavrinTheme.scheme.primary : TavrinTheme.scheme.onSurface
            }
        }
    }

    // The membership at the foot of the sidebar, on gold; a tap leads to the plans.
    component SidebarMemberCard: TavCard {
        id: memberCard
        objectName: "sidebarMemberCard"
        radius: 14
        gradient: Tav.goldGradient
        tappable: true
        padding: 14

        MembershipSummary {
            id: membership
            session: VpnApp.session
            l10n: VpnApp.l10n
            localeName: VpnApp.localeName
        }

        RowLayout {
            width: parent.width
            spacing: 10

            TavIcon {
                objectName: "sidebarMemberIcon"
                name: "workspace_premium"
                size: 26
                color: Tav.goldText
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "sidebarMemberTitle"
                    Layout.fillWidth: true
                    text: membership.title
                    // Wraps rather than cuts: the days left and the date must stay readable.
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    font.weight: Font.ExtraBold
                    color: Tav.goldText
                }

                Text {
                    objectName: "sidebarMemberSubtitle"
                    Layout.fillWidth: true
                    text: membership.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: 12  // 11.5, rounded: pixel sizes are whole numbers
                    color: Tav.alpha(Tav.goldText, 0.8)
                }
            }

            TavIcon {
                objectName: "sidebarMemberChevron"
                name: "chevron_right"
                size: 20
                color: Tav.goldText
            }
        }
    }

    // A pane whose page is not part of the program yet: its title bar alone.
    component PendingPane: Item {
        id: pending

        property string title

        Rectangle {
            anchors.fill: parent
            color: TavrinTheme.scheme.surface
        }

        TavTitleBar {
            anchors.left: parent.left
            anchors.right: parent.right
            title: pending.title
            showBack: false
        }
    }
}

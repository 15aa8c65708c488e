import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrin

// The theme mode and the interface language. The page keeps nothing of its own: it shows the
// display controllers' current choices and hands every choice straight to them. In the shell it
// is `embedded` (no back arrow); pushed over the window it has one.
Item {
    id: page
    objectName: "settingsPage"

    property bool embedded: false
    readonly property SettingsPageModel model: settings

    SettingsPageModel {
        id: settings
        localeController: VpnApp.localeController
        themeController: VpnApp.themeController
    }

    Rectangle {
        anchors.fill: parent
        color: TavrinTheme.scheme.surface
    }

    TavTitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: VpnApp.l10n.t.settingsTitle
        showBack: !page.embedded
        onBackClicked: {
            if (page.StackView.view)
                page.StackView.view.pop()
        }
    }

    Flickable {
        id: scroller
        objectName: "settingsScroll"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 8 + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(640, scroller.width - 40)
            x: (scroller.width - width) / 2
            y: 8
            spacing: 0

            TavSectionTitle {
                objectName: "themeSectionTitle"
                Layout.fillWidth: true
                title: VpnApp.l10n.t.settingsTheme
            }

            TavCard {
                Layout.fillWidth: true
                padding: 12

                TavSegmentedButton {
                    objectName: "themeSegments"
                    width: parent.width
                    showSelectedIcon: false
                    segments: settings.themeSegments.map(s => ({
                        value: s.value,
                        label: VpnApp.l10n.t[s.text],
                        icon: s.icon
                    }))
                    selected: settings.themeMode
                    onActivated: value => settings.chooseTheme(value)
                }
            }

            TavSectionTitle {
                objectName: "languageSectionTitle"
                Layout.fillWidth: true
                Layout.topMargin: 14
                title: VpnApp.l10n.t.settingsLanguage
            }

            TavCard {
                Layout.fillWidth: true

                ColumnLayout {
                    width: parent.width
                    spacing: 0

                    Repeater {
                        model: settings.languageRows

                        delegate: ColumnLayout {
                            id: entry
                            required property var modelData
                            required property int index
                            readonly property bool current: modelData.key === settings.languageGroup

                            Layout.fillWidth: true
                            spacing: 0

                            TavRowDivider {
                                Layout.fillWidth: true
                                visible: entry.index > 0
                            }

                            TavMenuRow {
                                objectName: "languageRow_" + entry.modelData.key
                                Layout.fillWidth: true
                                icon: entry.modelData.icon
                                title: VpnApp.l10n.t[entry.modelData.text]
                                tappable: true
                                chevron: false
                                onTapped: settings.chooseLanguage(entry.modelData.key)

                                trailing: TavIcon {
                                    objectName: "languageCheck"
                                    visible: entry.current
                                    name: "check"
                                    size: 22
                                    color: TavrinTheme.scheme.primary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

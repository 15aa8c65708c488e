import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// A row of a card: a tinted icon tile, the title, an optional trailing piece and a chevron when
// the row leads somewhere. A `danger` row is red throughout and never shows the chevron. With
// `tappable` set, the whole row answers a tap with tapped().
Item {
    id: row

    // A Material Icons glyph name.
    property string icon
    property string title
    property bool tappable: false
    // A colour for the tile and icon; undefined for the primary colour.
    property var color: undefined
    property bool danger: false
    // A tappable row that does not lead to another page (a choice in place) shows no chevron.
    property bool chevron: true
    // Shown before the chevron.
    property alias trailing: trailingHolder.data
    readonly property color accent: danger ? Tav.danger
        : (color !== undefined && color !== null ? color : TavrinTheme.scheme.primary)
    readonly property bool showsChevron: tappable && !danger && chevron

    signal tapped()

    implicitWidth: 320
    implicitHeight: 58

    T.AbstractButton {
        id: tapArea
        objectName: row.objectName.length > 0 ? row.objectName + "Button" : "menuRowButton"
        anchors.fill: parent
        enabled: row.tappable
        // No hover tint: unlike a press, it would show square against the card's rounded corners.
        hoverEnabled: false
        onClicked: row.tapped()

        background: Ripple {
            clip: true
            width: tapArea.width
            height: tapArea.height
            pressed: tapArea.pressed
            anchor: tapArea
            active: tapArea.down || tapArea.visualFocus
            color: tapArea.Material.rippleColor
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 0

        Rectangle {
            objectName: "menuRowTile"
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            radius: 10
            color: Tav.alpha(row.accent, 0.12)

            TavIcon {
                objectName: "menuRowIcon"
                anchors.centerIn: parent
                name: row.icon
                size: 19
                color: row.accent
            }
        }

        Text {
            objectName: "menuRowTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: row.danger ? Tav.danger : TavrinTheme.scheme.onSurface
        }

        Item {
            id: trailingHolder
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
            Layout.leftMargin: children.length > 0 ? 8 : 0
            visible: children.length > 0
        }

        TavIcon {
            objectName: "menuRowChevron"
            Layout.leftMargin: 4
            visible: row.showsChevron
            name: "chevron_right"
            size: 22
            color: TavrinTheme.scheme.outline
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// A card: rounded corners (radius, 20 unless given), filled with `gradient` when one is given
// (then `color` is ignored), else `color`, else the card colour of the look; an optional outline;
// the soft shadow. With `tappable` set, a tap anywhere shows the ripple inside the corners and
// emits tapped().
Item {
    id: card

    default property alias content: holder.data
    property real padding: 0
    property bool tappable: false
    // A list of {position, color}, such as Tav.brandGradient; null for none.
    property var gradient: null
    // A colour; undefined for the card colour of the look.
    property var color: undefined
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real radius: Tav.cardRadius
    readonly property bool hasGradient: gradient !== null && gradient !== undefined
    readonly property color fillColor: hasGradient ? "transparent"
        : (color !== undefined && color !== null ? color : TavrinTheme.scheme.surfaceContainerLowest)

    signal tapped()

    // Sized by the content's own implicit size (the first child), plus the padding.
    readonly property Item _first: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: (_first ? _first.implicitWidth : 0) + 2 * padding
    implicitHeight: (_first ? _first.implicitHeight : 0) + 2 * padding

    SoftShadow {
        radius: card.radius
    }

    Rectangle {
        id: plainFill
        objectName: "cardFill"
        anchors.fill: parent
        radius: card.radius
        visible: !card.hasGradient
        color: card.fillColor
    }

    DiagonalGradient {
        objectName: "cardGradient"
        anchors.fill: parent
        radius: card.radius
        visible: card.hasGradient
        stops: card.hasGradient ? card.gradient : []
    }

    T.AbstractButton {
        id: tapArea
        objectName: "cardTapArea"
        anchors.fill: parent
        enabled: card.tappable
        visible: card.tappable
        onClicked: card.tapped()

        background: Ripple {
            clip: true
            clipRadius: card.radius
            width: tapArea.width
            height: tapArea.height
            pressed: tapArea.pressed
            anchor: tapArea
            active: tapArea.down || tapArea.visualFocus || tapArea.hovered
            color: card.hasGradient ? Qt.rgba(1, 1, 1, 0.16) : tapArea.Material.rippleColor
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: card.padding
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        visible: card.borderWidth > 0
        border.color: card.borderColor
        border.width: card.borderWidth
    }
}

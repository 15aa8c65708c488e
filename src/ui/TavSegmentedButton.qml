import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Tavrin

// A single choice among a few segments. `segments` is a list of {value, label, icon (optional)};
// the segment whose value equals `selected` is filled with primary at 12 % and drawn in primary.
// Choosing a segment emits activated(value); the owner updates `selected`. Each segment's
// objectName is this control's objectName, "_" and its value.
Item {
    id: control

    property var segments: []
    property var selected
    // Whether the selected segment shows a check mark in place of its icon.
    property bool showSelectedIcon: true
    signal activated(var value)

    implicitWidth: Math.max(240, row.implicitWidth)
    implicitHeight: 40

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: TavrinTheme.scheme.outline
    }

    Row {
        id: row
        anchors.fill: parent

        Repeater {
            model: control.segments

            delegate: AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: modelData.value === control.selected

                objectName: control.objectName + "_" + modelData.value
                width: control.width / Math.max(1, control.segments.length)
                height: control.height
                // No hover tint: it would show square against the rounded ends.
                hoverEnabled: false
                onClicked: control.activated(modelData.value)

                background: Item {
                    // The selection is the frame's rounded shape cut to this segment.
                    Item {
                        anchors.fill: parent
                        clip: true
                        visible: segment.isSelected
                        Rectangle {
                            x: 1 - segment.x
                            y: 1
                            width: control.width - 2
                            height: control.height - 2
                            radius: height / 2
                            color: Tav.alpha(TavrinTheme.scheme.primary, 0.12)
                        }
                    }
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: TavrinTheme.scheme.outline
                    }
                    Ripple {
                        clip: true
                        width: parent.width
                        height: parent.height
                        pressed: segment.pressed
                        anchor: segment
                        active: segment.down || segment.visualFocus
                        color: segment.Material.rippleColor
                    }
                }

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        TavIcon {
                            objectName: segment.objectName + "Icon"
                            readonly property bool checkMark: segment.isSelected && control.showSelectedIcon
                            visible: checkMark || (segment.modelData.icon || "").length > 0
                            name: checkMark ? "check" : (segment.modelData.icon || "")
                            size: 18
                            anchors.verticalCenter: parent.verticalCenter
                            color: segment.isSelected ? TavrinTheme.scheme.primary : TavrinTheme.scheme.onSurface
                        }
                        Text {
                            objectName: segment.objectName + "Label"
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: segment.isSelected ? TavrinTheme.scheme.primary : TavrinTheme.scheme.onSurface
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Shapes
import Tavrin

// The logo at `size` by `size`, clipped to a rounded square: `radius` is one radius for every
// corner or a list [topLeft, topRight, bottomRight, bottomLeft]; by default 0.22 × size. When the
// logo cannot be loaded, an outlined shield in the primary colour takes the same footprint.
Item {
    id: mark

    property real size: 38
    property var radius: undefined
    // The shipped logo; a test may point it elsewhere.
    property url source: "qrc:/assets/brand/app_logo.png"
    readonly property var radii: {
        if (radius === undefined || radius === null) {
            const r = 0.22 * size
            return [r, r, r, r]
        }
        if (typeof radius === "number")
            return [radius, radius, radius, radius]
        return [radius[0], radius[1], radius[2], radius[3]]
    }
    readonly property bool showsLogo: logo.ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    RoundedImage {
        id: logo
        objectName: "brandLogo"
        anchors.fill: parent
        visible: ready
        source: mark.source
        topLeftRadius: mark.radii[0]
        topRightRadius: mark.radii[1]
        bottomRightRadius: mark.radii[2]
        bottomLeftRadius: mark.radii[3]
    }

    // The outlined shield, 0.7 × size, centred.
    Shape {
        id: shield
        objectName: "brandShield"
        readonly property real s: mark.size * 0.7
        visible: !logo.ready
        width: s
        height: s
        anchors.centerIn: parent
        layer.enabled: visible
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: TavrinTheme.scheme.primary
            strokeWidth: Math.max(1.5, shield.s * 0.085)
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            // A 24-unit shield scaled to the item: top centre, shoulders, the point at the bottom.
            startX: shield.s * 0.5; startY: shield.s * 0.083
            PathLine { x: shield.s * 0.833; y: shield.s * 0.208 }
            PathLine { x: shield.s * 0.833; y: shield.s * 0.458 }
            PathCubic {
                x: shield.s * 0.5; y: shield.s * 0.917
                control1X: shield.s * 0.833; control1Y: shield.s * 0.69
                control2X: shield.s * 0.69; control2Y: shield.s * 0.86
            }
            PathCubic {
                x: shield.s * 0.167; y: shield.s * 0.458
                control1X: shield.s * 0.31; control1Y: shield.s * 0.86
                control2X: shield.s * 0.167; control2Y: shield.s * 0.69
            }
            PathLine { x: shield.s * 0.167; y: shield.s * 0.208 }
            PathLine { x: shield.s * 0.5; y: shield.s * 0.083 }
        }
    }
}

pragma Singleton
import QtQuick
import Tavrin

// The brand's fixed colours (outside the colour scheme) and its two shared decorations, the soft
// shadow and the hero background. Colours that differ between the looks follow the theme's
// transition.
QtObject {
    id: tav

    // ---- Fixed tokens, the same in both looks
    readonly property color brandBlue: "#1557F0"
    // Top left to bottom right.
    readonly property var brandGradient: [
        { position: 0, color: "#2F7BFF" },
        { position: 0.55, color: "#1557F0" },
        { position: 1, color: "#0B2A78" }
    ]
    readonly property var goldGradient: [
        { position: 0, color: "#FFD27A" },
        { position: 0.45, color: "#F7B84B" },
        { position: 1, color: "#E8891A" }
    ]
    readonly property color goldText: "#5A3A06"
    readonly property color membershipOrange: "#E8891A"
    readonly property color starGold: "#F7B84B"
    readonly property color success: "#12B886"
    // Destructive rows, errors and expired states; not the scheme's error role, which differs
    // in the dark look.
    readonly property color danger: "#E5484D"

    // ---- Tokens that differ between the looks
    readonly property color snackFill: mix(_snackLight, _snackDark)

    // The soft shadow under cards and pills: 8 down, blur 24.
    readonly property QtObject softShadow: QtObject {
        readonly property real offsetY: 8
        readonly property real blur: 24
        readonly property color color: tav.mix(tav._shadowLight, tav._shadowDark)
    }

    // The hero background, top to bottom; it ends in the page background of its look.
    readonly property Gradient hero: Gradient {
        GradientStop { position: 0; color: tav.mix(tav._heroLightTop, tav._heroDarkTop) }
        GradientStop { position: 0.45; color: tav.mix(tav._heroLightMiddle, tav._heroDarkMiddle) }
        GradientStop { position: 1; color: tav.mix(tav._heroLightBottom, tav._heroDarkBottom) }
    }

    // ---- The look of the standard controls
    readonly property real controlRadius: 14
    readonly property real textButtonRadius: 10
    readonly property real dialogRadius: 26
    readonly property real cardRadius: 20

    // The colour with its opacity multiplied by `opacity`.
    function alpha(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, c.a * opacity)
    }

    // Light value towards dark value, as far as the theme's transition has got.
    function mix(light, dark) {
        const t = TavrinTheme.darkness
        if (t <= 0)
            return light
        if (t >= 1)
            return dark
        return Qt.rgba(light.r + (dark.r - light.r) * t, light.g + (dark.g - light.g) * t,
                       light.b + (dark.b - light.b) * t, light.a + (dark.a - light.a) * t)
    }

    readonly property color _snackLight: "#0F1B33"
    readonly property color _snackDark: "#26324F"
    readonly property color _shadowLight: Qt.rgba(0x1B / 255, 0x3A / 255, 0x7A / 255, 0.08)
    readonly property color _shadowDark: Qt.rgba(0, 0, 0, 0.35)
    readonly property color _heroLightTop: "#E3EDFF"
    readonly property color _heroLightMiddle: "#F1F6FF"
    readonly property color _heroLightBottom: "#F4F7FC"
    readonly property color _heroDarkTop: "#14254D"
    readonly property color _heroDarkMiddle: "#111A30"
    readonly property color _heroDarkBottom: "#0E1424"
}

import QtQuick
import Tavrin

// The line between two rows of a card: from where a row's title starts (16 + 34 + 14) to 16
// before the right edge.
Item {
    implicitWidth: 320
    implicitHeight: 1

    Rectangle {
        objectName: "dividerLine"
        x: 64
        width: Math.max(0, parent.width - 64 - 16)
        height: 1
        color: Tav.alpha(TavrinTheme.scheme.outlineVariant, 0.4)
    }
}

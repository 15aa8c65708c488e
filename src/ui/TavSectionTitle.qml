import QtQuick
import Tavrin

// The title above a group of cards.
Text {
    property string title

    text: title
    color: TavrinTheme.scheme.onSurfaceVariant
    font.pixelSize: 13
    font.weight: Font.DemiBold
    font.letterSpacing: 0.2
    maximumLineCount: 1
    elide: Text.ElideRight
    topPadding: 6
    bottomPadding: 10
}

import QtQuick
import Tavrin

// The shell's first page: the connect view, without the brand in its top bar (the sidebar shows
// it already).
Item {
    id: pane

    // The connect view's ways to the shell's Locations and Premium entries.
    signal openLocations()
    signal openPremium()

    ConnectView {
        anchors.fill: parent
        showBrand: false
        onOpenLocations: pane.openLocations()
        onOpenPremium: pane.openPremium()
    }
}

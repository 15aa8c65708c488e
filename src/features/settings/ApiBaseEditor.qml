import QtQuick
import Tavrin

// The way to the hidden endpoint editor, for the page that offers it.
QtObject {
    // Opens the editor over the page that `context` belongs to and returns the dialog; its
    // closed() signal marks the end. The dialog, and what was typed in it, goes away once closed.
    function showApiBaseEditor(context) {
        const dialog = dialogComponent.createObject(context, { parent: context })
        dialog.closed.connect(dialog.destroy)
        dialog.open()
        return dialog
    }

    readonly property Component dialogComponent: Component {
        ApiBaseEditorDialog {}
    }
}

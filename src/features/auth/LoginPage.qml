import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrin

// The whole window while nobody is signed in: sign in, or create an account. The page shows what
// its model holds and never navigates; a signed-in session makes the gate replace it. Seven taps
// on the logo open the endpoint editor.
Item {
    id: page
    objectName: "loginPage"

    readonly property LoginPageModel model: pageModel

    LoginPageModel {
        id: pageModel
        session: VpnApp.session
        l10n: VpnApp.l10n
        onEditorRequested: apiBaseEditor.showApiBaseEditor(page)
    }

    ApiBaseEditor {
        id: apiBaseEditor
    }

    Rectangle {
        anchors.fill: parent
        gradient: Tav.hero
    }

    Flickable {
        id: scroller
        objectName: "loginScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * 32)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(420, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 0

            // The logo with a soft blue glow; also the hidden way to the endpoint editor.
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 84
                implicitHeight: 84

                SoftShadow {
                    radius: 0.22 * 84
                    color: Tav.alpha(Tav.brandBlue, 0.28)
                }

                BrandMark {
                    size: 84
                }

                MouseArea {
                    objectName: "loginLogo"
                    anchors.fill: parent
                    onClicked: pageModel.tapLogo()
                }
            }

            Text {
                objectName: "loginTitle"
                Layout.fillWidth: true
                Layout.topMargin: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: pageModel.title
                font: TavrinTheme.type.headlineMedium
                color: TavrinTheme.scheme.onSurface
            }

            Text {
                objectName: "loginSubtitle"
                Layout.fillWidth: true
                Layout.topMargin: 8
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: pageModel.subtitle
                font: TavrinTheme.type.bodyLarge
                color: TavrinTheme.scheme.onSurfaceVariant
            }

            TavCard {
                id: card
                objectName: "loginCard"
                Layout.fillWidth: true
                Layout.topMargin: 28
                padding: 20
                // Showing or hiding the error line changes the height smoothly.
                Layout.preferredHeight: form.implicitHeight + 2 * padding
                Behavior on Layout.preferredHeight {
                    NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
                }

                Item {
                    width: parent.width
                    height: parent.height
                    implicitHeight: form.implicitHeight
                    clip: true

                    ColumnLayout {
                        id: form
                        width: parent.width
                        spacing: 14

                        TavTextField {
                            id: emailField
                            objectName: "emailField"
                            Layout.fillWidth: true
                            label: VpnApp.l10n.t.emailLabel
                            leadingIcon: "mail_outline"
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                              | Qt.ImhNoPredictiveText
                            onTextChanged: pageModel.email = text
                            onAccepted: (pageModel.registering ? nicknameField : passwordField).forceActiveFocus()
                        }

                        TavTextField {
                            id: nicknameField
                            objectName: "nicknameField"
                            Layout.fillWidth: true
                            visible: pageModel.registering
                            label: VpnApp.l10n.t.nicknameLabel
                            leadingIcon: "badge"
                            onTextChanged: pageModel.nickname = text
                            onAccepted: passwordField.forceActiveFocus()
                        }

                        TavTextField {
                            id: passwordField
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            label: VpnApp.l10n.t.passwordLabel
                            hint: pageModel.passwordHint
                            leadingIcon: "lock_outline"
                            echoMode: pageModel.obscured ? TextInput.Password : TextInput.Normal
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            onTextChanged: pageModel.password = text
                            onAccepted: {
                                if (!pageModel.busy)
                                    pageModel.submit()
                            }
                            trailing: ToolButton {
                                objectName: "passwordEye"
                                implicitWidth: 44
                                implicitHeight: 44
                                focusPolicy: Qt.NoFocus
                                onClicked: pageModel.toggleObscured()
                                contentItem: TavIcon {
                                    name: pageModel.obscured ? "visibility_off" : "visibility"
                                    size: 22
                                    color: TavrinTheme.scheme.onSurfaceVariant
                                }
                            }
                        }

                        RowLayout {
                            objectName: "loginError"
                            Layout.fillWidth: true
                            visible: pageModel.error.length > 0
                            spacing: 8

                            TavIcon {
                                objectName: "loginErrorIcon"
                                Layout.alignment: Qt.AlignTop
                                name: "error_outline"
                                size: 18
                                color: Tav.danger
                            }

                            Text {
                                objectName: "loginErrorText"
                                Layout.fillWidth: true
                                text: pageModel.error
                                wrapMode: Text.Wrap
                                font.pixelSize: 14
                                lineHeight: 1.15
                                color: Tav.danger
                            }
                        }

                        TavFilledButton {
                            objectName: "submitButton"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            gradient: Tav.brandGradient
                            busy: pageModel.busy
                            text: pageModel.submitLabel
                            onClicked: pageModel.submit()
                        }
                    }
                }
            }

            TavTextButton {
                objectName: "modeSwitch"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                enabled: !pageModel.busy
                text: pageModel.switchLabel
                onClicked: pageModel.switchMode()
            }
        }
    }
}

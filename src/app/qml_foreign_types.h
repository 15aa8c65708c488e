#pragma once

#include "core/app_settings.h"
#include "core/locale_controller.h"
#include "core/session.h"
#include "core/theme_controller.h"
#include "l10n/app_localizations.h"
#include "vpn/vpn_controller.h"

#include <QQmlEngine>

// The core library's shared objects as QML meets them: as values of VpnApp's properties, never
// created from QML. Declared here so that QML tooling knows their properties and enums.
struct SessionForeign
{
    Q_GADGET
    QML_FOREIGN(Session)
    QML_NAMED_ELEMENT(Session)
    QML_UNCREATABLE("Obtained from VpnApp.session")
};

struct LocaleControllerForeign
{
    Q_GADGET
    QML_FOREIGN(LocaleController)
    QML_NAMED_ELEMENT(LocaleController)
    QML_UNCREATABLE("Obtained from VpnApp.localeController")
};

struct ThemeControllerForeign
{
    Q_GADGET
    QML_FOREIGN(ThemeController)
    QML_NAMED_ELEMENT(ThemeController)
    QML_UNCREATABLE("Obtained from VpnApp.themeController")
};

struct AppSettingsForeign
{
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_UNCREATABLE("Obtained from VpnApp.appSettings")
};

struct AppLocalizationsForeign
{
    Q_GADGET
    QML_FOREIGN(AppLocalizations)
    QML_NAMED_ELEMENT(AppLocalizations)
    QML_UNCREATABLE("Obtained from VpnApp.l10n")
};

struct VpnControllerForeign
{
    Q_GADGET
    QML_FOREIGN(VpnController)
    QML_NAMED_ELEMENT(VpnController)
    QML_UNCREATABLE("Obtained from VpnApp.vpnController")
};

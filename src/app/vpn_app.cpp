#include "app/vpn_app.h"

#include "core/api_client.h"
#include "notices.h"
#include "platform/url_opener.h"
#include "vpn/vpn_bridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QQuickStyle>
#include <QLibraryInfo>
#include <QTimer>
#include <QUrl>

namespace {

const char *const kRootProperty = "_tavrinVpnApp";

// A bootstrap is started, not awaited; what it restores is announced by its object. A failure
// has nobody to report to (the objects fall back to their defaults on their own).
QCoro::Task<void> startDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The file names of Qt's own catalogues for a supported locale.
QString toolkitLanguage(const LocaleId &locale)
{
    if (locale.language == QLatin1String("en"))
        return QStringLiteral("en");
    return locale.script == QLatin1String("Hant") ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN");
}

// Once per process, before the first QML file: the controls' style (recoloured by the theme) and
// the icon font built into the program.
void prepareToolkit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
}

} // namespace

VpnApp::VpnApp(PreferenceStore &store, QString apiBase, SecretStore &secrets, UrlOpener &urlOpener,
               BridgeFactory bridgeFactory, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_apiBase(std::move(apiBase)),
      m_secrets(secrets),
      m_urlOpener(urlOpener),
      m_bridgeFactory(std::move(bridgeFactory))
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

VpnApp::~VpnApp()
{
    for (auto &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    if (m_vpnController)
        m_vpnController->dispose();
}

VpnApp *VpnApp::create(QQmlEngine *engine, QJSEngine *)
{
    VpnApp *root = of(engine);
    Q_ASSERT_X(root, "VpnApp::create", "no VpnApp attached to this engine");
    if (root)
        QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
    return root;
}

VpnApp *VpnApp::of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<VpnApp *>(engine->property(kRootProperty).value<QObject *>());
}

void VpnApp::attach(QQmlEngine &engine)
{
    prepareToolkit();
    // The module's files live at qrc:/Tavrin/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setProperty(kRootProperty, QVariant::fromValue<QObject *>(this));
    m_engines.append(&engine);
    // The first build of the root creates the two display controllers.
    localeController();
    themeController();
    updateCatalogue();
    engine.setUiLanguage(m_locale.toString());
}

ApiClient *VpnApp::apiClient()
{
    if (!m_apiClient)
        m_apiClient = std::make_unique<ApiClient>(m_apiBase, m_store, m_secrets);
    return m_apiClient.get();
}

Session *VpnApp::session()
{
    if (!m_session) {
        m_session = std::make_unique<Session>(*apiClient());
        // Started on the next turn of the event loop, so that whoever asked first (the gate)
        // is built while the restore is under way, whatever the token store answers.
        QTimer::singleShot(0, m_session.get(), [session = m_session.get()] { startDetached(session->bootstrap()); });
    }
    return m_session.get();
}

LocaleController *VpnApp::localeController()
{
    if (!m_localeController) {
        m_localeController = std::make_unique<LocaleController>(m_store);
        connect(m_localeController.get(), &LocaleController::changed, this, &VpnApp::updateCatalogue);
        startDetached(m_localeController->bootstrap());
    }
    return m_localeController.get();
}

ThemeController *VpnApp::themeController()
{
    if (!m_themeController) {
        m_themeController = std::make_unique<ThemeController>(m_store);
        startDetached(m_themeController->bootstrap());
    }
    return m_themeController.get();
}

AppSettings *VpnApp::appSettings()
{
    if (!m_appSettings) {
        m_appSettings = std::make_unique<AppSettings>(m_store);
        startDetached(m_appSettings->bootstrap());
    }
    return m_appSettings.get();
}

VpnController *VpnApp::vpnController()
{
    if (!m_vpnController && m_bridgeFactory) {
        m_vpnController = std::make_unique<VpnController>(*apiClient(), *localeController(), m_store,
                                                          m_bridgeFactory());
    }
    return m_vpnController.get();
}

AppLocalizations *VpnApp::l10n()
{
    if (!m_l10n)
        updateCatalogue();
    return m_l10n.get();
}

QString VpnApp::localeName()
{
    l10n();
    return m_locale.toString();
}

Notices *VpnApp::notices()
{
    if (!m_notices)
        m_notices = std::make_unique<Notices>(nullptr);
    return m_notices.get();
}

bool VpnApp::openUrl(const QString &url)
{
    return m_urlOpener.open(QUrl(url));
}

bool VpnApp::eventFilter(QObject *watched, QEvent *event)
{
    // A change of the system's language matters while the interface follows the system.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        updateCatalogue();
    return QObject::eventFilter(watched, event);
}

void VpnApp::updateCatalogue()
{
    const LocaleId locale = localeController()->effectiveLocale();
    if (m_l10n && locale == m_locale)
        return;
    m_locale = locale;
    std::unique_ptr<AppLocalizations> previous = std::move(m_l10n);
    m_l10n = lookupAppLocalizations(locale);
    installToolkitTranslations(locale);
    for (const QPointer<QQmlEngine> &engine : std::as_const(m_engines)) {
        if (engine) {
            engine->setUiLanguage(locale.toString());
            engine->retranslate();
        }
    }
    Q_EMIT l10nChanged();
    // Bindings may still hold the old catalogue until they have re-run.
    if (previous)
        previous.release()->deleteLater();
}

void VpnApp::installToolkitTranslations(const LocaleId &locale)
{
    for (auto &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
    if (!QCoreApplication::instance())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString language = toolkitLanguage(locale);
    // The toolkit's built-in texts: its basic elements (standard dialog buttons and the like)
    // and its Qt Quick controls.
    for (const char *catalogue : {"qtbase_", "qtdeclarative_"}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLatin1String(catalogue) + language, folder)) {
            QCoreApplication::installTranslator(translator.get());
            m_translators.push_back(std::move(translator));
        }
    }
}

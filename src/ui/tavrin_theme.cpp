/*
 * Builds the light and dark colour schemes and the type scale for QML and follows the look the
 * ThemeController asks for. Each scheme is the generated roles from a JSON resource with a fixed
 * table of overrides laid on top, built once per brightness. The current scheme is the per-role
 * mix of the two by m_darkness. A QVariantAnimation moves m_darkness between 0 and 1 whenever
 * update() finds that the wanted look has changed. update runs on controller changes and, through
 * an application event filter, on palette changes that may flip the system preference.
 */
#include "tavrin_theme.h"

#include "vpn_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QSettings>

namespace {

const char *const kGeneratedSchemes = ":/Tavrin/ui/md3-tonal-spot-1557F0.json";

// Colours become QVariants so that QML can read a scheme as a map keyed by role name.
QVariantMap toVariantMap(const TavrinTheme::Scheme &scheme)
{
    QVariantMap map;
    for (auto it = scheme.cbegin(); it != scheme.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QColor mixColor(const QColor &from, const QColor &to, qreal t)
{
    // Each channel, alpha included, moves linearly: at t 0.25, a red channel going from 0.2 to 0.6
    // gives 0.3.
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

QFont font(int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // Zero leaves the font's default spacing untouched instead of setting it explicitly.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

} // namespace

TavrinTheme *TavrinTheme::create(QQmlEngine *engine, QJSEngine *)
{
    VpnApp *root = VpnApp::of(engine);
    Q_ASSERT_X(root, "TavrinTheme::create", "no VpnApp attached to this engine");
    // Owned by the engine, which drops it with its other singletons.
    return root ? new TavrinTheme(*root->themeController(), nullptr) : nullptr;
}

TavrinTheme::TavrinTheme(ThemeController &controller, QObject *parent)
    : QObject(parent), m_controller(&controller), m_systemDark(systemPrefersDark())
{
    m_animation.setDuration(int(kTransition.count()));
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    // Each running step stores the new darkness and rebuilds the cached map, so QML reading
    // schemeMap on darknessChanged sees that step's colours.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Setting new end points on the stopped animation recomputes a value at its old time:
        // not a step of any change.
        if (m_animation.state() != QAbstractAnimation::Running)
            return;
        m_darkness = value.toReal();
        m_schemeMap = toVariantMap(scheme());
        Q_EMIT darknessChanged();
    });
    connect(&controller, &ThemeController::changed, this, &TavrinTheme::update);
    // Guarded so the theme can be built without an application object, in which case palette
    // changes are not followed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);

    // The look in force at the first frame is not animated into.
    m_isDark = controller.mode() == ThemeController::Mode::dark
        || (controller.mode() == ThemeController::Mode::system && m_systemDark);
    m_darkness = m_isDark ? 1 : 0;
    m_schemeMap = toVariantMap(scheme());
}

TavrinTheme::Scheme TavrinTheme::generated(Brightness brightness)
{
    // Parsed on the first call only; a resource that does not parse gives an empty object and so
    // an empty scheme.
    static const QJsonObject schemes = [] {
        QFile file(QString::fromLatin1(kGeneratedSchemes));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the generated colour schemes are missing from the program");
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    const QJsonObject roles =
        schemes.value(brightness == Brightness::dark ? QLatin1String("dark") : QLatin1String("light")).toObject();
    Scheme scheme;
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
        scheme.insert(it.key(), QColor(it.value().toString()));
    return scheme;
}

TavrinTheme::Scheme TavrinTheme::overrides(Brightness brightness)
{
    struct Role
    {
        const char *name;
        const char *light;
        const char *dark;
    };
    // The roles listed here replace the generated roles of the same name in both looks.
    static constexpr Role roles[] = {
        {"primary", "#1557F0", "#6FA2FF"},
        {"onPrimary", "#FFFFFF", "#06173F"},
        {"secondary", "#22C3E6", "#22C3E6"},
        {"tertiary", "#12B886", "#12B886"},
        {"error", "#E5484D", "#FF6B6F"},
        {"surface", "#F4F7FC", "#0E1424"},
        {"onSurface", "#0F1B33", "#E7ECF7"},
        {"onSurfaceVariant", "#5B6784", "#9AA6BF"},
        {"surfaceContainerLowest", "#FFFFFF", "#172036"},
        {"surfaceContainerLow", "#EFF3FA", "#1A2440"},
        {"surfaceContainer", "#E9EEF7", "#1E2946"},
        {"surfaceContainerHighest", "#DFE6F2", "#26324F"},
        {"outline", "#A3AEC4", "#5C6883"},
        {"outlineVariant", "#E3E8F2", "#2A3552"},
        {"primaryContainer", "#DDE8FF", "#1C3470"},
        {"onPrimaryContainer", "#0B2A78", "#DCE6FF"},
    };
    Scheme scheme;
    for (const Role &role : roles)
        scheme.insert(QLatin1String(role.name),
                      QColor(QLatin1String(brightness == Brightness::dark ? role.dark : role.light)));
    return scheme;
}

TavrinTheme::Scheme TavrinTheme::build(const Scheme &generated, const Scheme &overrides)
{
    Scheme scheme = generated;
    // For a role present in both, the override wins.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        scheme.insert(it.key(), it.value());
    return scheme;
}

TavrinTheme::Scheme TavrinTheme::light()
{
    // Built once, then returned as a copy on each call.
    static const Scheme scheme = build(generated(Brightness::light), overrides(Brightness::light));
    return scheme;
}

TavrinTheme::Scheme TavrinTheme::dark()
{
    static const Scheme scheme = build(generated(Brightness::dark), overrides(Brightness::dark));
    return scheme;
}

TavrinTheme::Scheme TavrinTheme::mix(const Scheme &from, const Scheme &to, qreal t)
{
    // At either end the whole scheme is returned unchanged, which skips the per-role mixing.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    Scheme scheme;
    // Roles come from `from` alone; a role missing from `to` keeps its `from` colour.
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        scheme.insert(it.key(), mixColor(it.value(), to.value(it.key(), it.value()), t));
    return scheme;
}

QMap<QString, QFont> TavrinTheme::typeScale()
{
    // Material's 2021 type scale; headlines and titles weighted as the brand wants them.
    return {
        {QStringLiteral("displayLarge"), font(57, QFont::Normal, -0.25)},
        {QStringLiteral("displayMedium"), font(45, QFont::Normal, 0)},
        {QStringLiteral("displaySmall"), font(36, QFont::Normal, 0)},
        {QStringLiteral("headlineLarge"), font(32, QFont::Normal, 0)},
        {QStringLiteral("headlineMedium"), font(28, QFont::ExtraBold, -0.2)},
        {QStringLiteral("headlineSmall"), font(24, QFont::ExtraBold, -0.2)},
        {QStringLiteral("titleLarge"), font(22, QFont::Bold, 0)},
        {QStringLiteral("titleMedium"), font(16, QFont::Bold, 0.15)},
        {QStringLiteral("titleSmall"), font(14, QFont::DemiBold, 0.1)},
        {QStringLiteral("labelLarge"), font(14, QFont::Medium, 0.1)},
        {QStringLiteral("labelMedium"), font(12, QFont::Medium, 0.5)},
        {QStringLiteral("labelSmall"), font(11, QFont::Medium, 0.5)},
        {QStringLiteral("bodyLarge"), font(16, QFont::Normal, 0.5)},
        {QStringLiteral("bodyMedium"), font(14, QFont::Normal, 0.25)},
        {QStringLiteral("bodySmall"), font(12, QFont::Normal, 0.4)},
    };
}

bool TavrinTheme::systemPrefersDark()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant appsUseLightTheme = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A value of 0 means apps should use the dark look; when the value is absent, the palette test
    // below decides.
    if (appsUseLightTheme.isValid())
        return appsUseLightTheme.toInt() == 0;
#endif
    // Without a GUI application there is no palette to ask, so the system counts as light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255, so a window colour below the middle counts as a dark system
    // look.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

TavrinTheme::Scheme TavrinTheme::scheme() const
{
    // Darkness 0 gives the light scheme, 1 gives the dark one, and anything between gives a blend.
    return mix(light(), dark(), m_darkness);
}

// This changes the look only when the controller's mode is system.
void TavrinTheme::setSystemPrefersDark(bool dark)
{
    m_systemDark = dark;
    update();
}

bool TavrinTheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        m_systemDark = systemPrefersDark();
        update();
    }
    // The event is passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

void TavrinTheme::update()
{
    if (!m_controller)
        return;
    const ThemeController::Mode mode = m_controller->mode();
    const bool dark = mode == ThemeController::Mode::dark || (mode == ThemeController::Mode::system && m_systemDark);
    // An unchanged look does nothing, so a palette change while the mode is fixed starts no
    // animation.
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    // isDark flips at once, while darkness follows over the course of the animation.
    Q_EMIT isDarkChanged();
    // From wherever a running change has got to, towards the new look.
    m_animation.stop();
    // For example, reversing at darkness 0.4 on the way to 1 animates from 0.4 back to 0 over the
    // full duration.
    m_animation.setStartValue(m_darkness);
    m_animation.setEndValue(qreal(dark ? 1 : 0));
    m_animation.start();
}

QVariantMap TavrinTheme::lightMap() const
{
    return toVariantMap(light());
}

QVariantMap TavrinTheme::darkMap() const
{
    return toVariantMap(dark());
}

QVariantMap TavrinTheme::schemeMap() const
{
    return m_schemeMap;
}

QVariantMap TavrinTheme::typeMap() const
{
    // Built afresh on each call, with each QFont stored as a QVariant for QML.
    QVariantMap map;
    const auto scale = typeScale();
    for (auto it = scale.cbegin(); it != scale.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

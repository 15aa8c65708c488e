#pragma once

#include "core/theme_controller.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantAnimation>
#include <QVariantMap>
#include <chrono>

// The product's two looks. Each colour scheme is the Material 3 tonal-spot scheme generated from
// the brand blue #1557F0 for its brightness, with sixteen roles replaced by the brand's own
// colours; the type scale is Material's 2021 scale with heavier headlines and titles.
//
// Which look is in force follows ThemeController (light, dark, or the system's preference). A
// change does not jump: `darkness` runs from 0 (light) to 1 (dark) over 200 ms, and `scheme`
// holds every role mixed between the two schemes at that point, so anything bound to a role
// fades along.
class TavrinTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap light READ lightMap CONSTANT)
    Q_PROPERTY(QVariantMap dark READ darkMap CONSTANT)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(qreal darkness READ darkness NOTIFY darknessChanged)
    Q_PROPERTY(QVariantMap scheme READ schemeMap NOTIFY darknessChanged)
    // Role name -> font: displayLarge … labelSmall.
    Q_PROPERTY(QVariantMap type READ typeMap CONSTANT)

public:
    using Scheme = QMap<QString, QColor>;
    enum class Brightness { light, dark };

    static constexpr std::chrono::milliseconds kTransition{200};

    // The theme of the engine's VpnApp.
    static TavrinTheme *create(QQmlEngine *engine, QJSEngine *);

    // No default constructor: QML must take the instance from create().
    TavrinTheme(ThemeController &controller, QObject *parent);

    // The complete schemes of the two brightnesses.
    static Scheme light();
    static Scheme dark();
    // The generated scheme of a brightness, as shipped with the program.
    static Scheme generated(Brightness brightness);
    // The brand's replacements of a brightness (the sixteen roles).
    static Scheme overrides(Brightness brightness);
    // The generated scheme with the given roles replaced; every other role keeps its value.
    static Scheme build(const Scheme &generated, const Scheme &overrides);
    // Every role of `from` mixed towards `to` by t (0: from, 1: to).
    static Scheme mix(const Scheme &from, const Scheme &to, qreal t);
    static QMap<QString, QFont> typeScale();

    // Whether the platform asks for a dark look (the Windows app setting, elsewhere a dark
    // window palette).
    static bool systemPrefersDark();

    bool isDark() const { return m_isDark; }
    qreal darkness() const { return m_darkness; }
    Scheme scheme() const;

    // Tests stand in for the platform's preference.
    void setSystemPrefersDark(bool dark);

Q_SIGNALS:
    void isDarkChanged();
    void darknessChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantMap lightMap() const;
    QVariantMap darkMap() const;
    QVariantMap schemeMap() const;
    QVariantMap typeMap() const;
    void update();

    QPointer<ThemeController> m_controller;
    bool m_systemDark;
    bool m_isDark = false;
    qreal m_darkness = 0;
    QVariantMap m_schemeMap;  // scheme() as QML reads it, kept per animation step
    QVariantAnimation m_animation;
};

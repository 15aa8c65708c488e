#pragma once

#include <QDateTime>
#include <functional>

// The current time, replaceable in tests so that nothing races the wall clock.
class Clock
{
public:
    static QDateTime now();
    // Installs a source of "now"; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

#pragma once

#include <QString>

#include <initializer_list>

namespace WireGuard {

// Whether `text` contains any of the UTF-8 `parts`, case-sensitively.
inline bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QString::fromUtf8(part)))
            return true;
    }
    return false;
}

} // namespace WireGuard

#pragma once

#include <QMetaType>
#include <QVariant>

namespace VariantNumber {

// Whether a loosely typed value holds a number (any integer or floating-point type); texts,
// booleans and absent values do not count.
inline bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace VariantNumber

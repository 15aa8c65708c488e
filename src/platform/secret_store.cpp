/*
 * Checks secret entry names character by character; checkName turns a rejection into a
 * SecretStoreError whose message omits the name.
 */
#include "platform/secret_store.h"

#include "platform/secret_store_error.h"

bool SecretStore::isValidName(const QString &name)
{
    // size() counts UTF-16 units, which equal characters here because only ASCII passes.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

void SecretStore::checkName(const QString &name)
{
    if (!isValidName(name))
        throw SecretStoreError(QStringLiteral("invalid secret name"));
}

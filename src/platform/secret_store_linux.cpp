/*
 * Linux default: the store choosing keyring or file at first use.
 */
#include "platform/platform_secret_store_linux.h"
#include "platform/secret_store.h"

std::unique_ptr<SecretStore> SecretStore::createDefault()
{
    return std::make_unique<PlatformSecretStore>();
}

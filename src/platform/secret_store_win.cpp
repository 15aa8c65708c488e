/*
 * Windows default: the DPAPI-protected store, built without arguments.
 */
#include "platform/dpapi_secret_store_win.h"
#include "platform/secret_store.h"

std::unique_ptr<SecretStore> SecretStore::createDefault()
{
    return std::make_unique<DpapiSecretStore>();
}

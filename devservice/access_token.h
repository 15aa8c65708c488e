#pragma once

#include <QString>

// Bearer tokens: 32 random bytes from the system generator, handed out in hex. The service
// stores only their SHA-256 digest, so a copy of the database signs nobody in.
namespace AccessToken {
QString generate();
QString digest(const QString &token);
} // namespace AccessToken

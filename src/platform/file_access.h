#pragma once

// Who may use a file or folder the client creates.
enum class FileAccess {
    // The platform's default for new files (the user's umask on Linux).
    Default,
    // The owner only: files 0600 and folders 0700 on Linux. On Windows the per-user folders the
    // client writes to already grant access to their user alone, so nothing more is set there.
    OwnerOnly,
};

#pragma once

// Secrets protected with DPAPI for the current Windows user, one blob file per entry.
// Plain Win32 and standard C++ only (no Qt), so that it builds with any Windows toolchain and
// its test runs on its own. Failures throw DpapiSecretFile::Error; no message ever carries a
// secret.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace DpapiSecretFile {

class Error : public std::runtime_error
{
public:
    Error(const std::string &what, unsigned long code) : std::runtime_error(what), m_code(code) {}
    // The Win32 error code (GetLastError) behind the failure, 0 when there is none.
    unsigned long code() const { return m_code; }

private:
    unsigned long m_code;
};

// Encrypts for the current user (CryptProtectData, no UI, with the application's entropy).
std::vector<unsigned char> protect(const std::string &plain);
// Decrypts a blob made by protect() for the same user; a blob that is damaged, foreign or
// made with other entropy throws.
std::string unprotect(const std::vector<unsigned char> &blob);

// %LOCALAPPDATA%\Tavrin\secrets
std::wstring defaultFolder();

// 1 to 64 ASCII letters, digits, '_' or '-': a name that can only ever be one plain file name.
bool isValidName(const std::wstring &name);

// The entry <folder>\<name>.bin: its value, or nothing when there is no such file.
std::optional<std::string> read(const std::wstring &folder, const std::wstring &name);
// Creates the folder when missing and replaces the entry atomically (a complete temporary
// file moved over the old one).
void write(const std::wstring &folder, const std::wstring &name, const std::string &value);
// Deletes the entry; a missing entry is not an error.
void remove(const std::wstring &folder, const std::wstring &name);

} // namespace DpapiSecretFile

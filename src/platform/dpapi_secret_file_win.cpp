/*
 * Keeps each secret as its own file in one folder, encrypted with DPAPI for the current Windows
 * user. read goes from entryPath, which checks the name, through readFile to unprotect. write
 * encrypts the value, creates the folder, writes a new temporary file and moves it over the entry.
 * protect and unprotect use the same entropy bytes, and every failure is raised as Error with the
 * Win32 code when there is one.
 */
#include "platform/dpapi_secret_file_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <wincrypt.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstring>

namespace DpapiSecretFile {
namespace {

// Extra key material of this application: a program of the same user that merely calls
// CryptUnprotectData on a blob, without this constant, gets nothing.
constexpr char kEntropy[] = "Tavrin secret store v1";
constexpr wchar_t kDescription[] = L"Tavrin secret";

// Every message ends with the numeric code, for example "could not open the secret file (Win32
// error 5)".
[[noreturn]] void fail(const char *what, DWORD code)
{
    throw Error(std::string(what) + " (Win32 error " + std::to_string(code) + ")", code);
}

// Reads the thread's last error before anything else can overwrite it.
[[noreturn]] void failWithLastError(const char *what)
{
    const DWORD code = GetLastError();
    fail(what, code);
}

DATA_BLOB entropyBlob()
{
    DATA_BLOB blob;
    blob.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(kEntropy));
    // The length leaves out the terminating null, so only the text's characters count; changing
    // them makes every existing blob fail to decrypt.
    blob.cbData = static_cast<DWORD>(sizeof(kEntropy) - 1);
    return blob;
}

// Owns a HANDLE from CreateFileW.
class FileHandle
{
public:
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so that value marks the
    // empty state.
    explicit FileHandle(HANDLE h) : m_h(h) {}
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { close(); }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }
    // The handle is marked closed before the result is returned, so the destructor's later call
    // does nothing and returns true.
    bool close()
    {
        if (!valid())
            return true;
        const BOOL ok = CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE m_h;
};

// The name is checked first, so the path stays inside the folder. A separator is added only when
// one is missing: folder D:\s and name token give D:\s\token.bin.
std::wstring entryPath(const std::wstring &folder, const std::wstring &name)
{
    if (!isValidName(name))
        throw Error("invalid secret name", 0);
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path + name + L".bin";
}

// Creates the folder and any missing parents.
void makeFolder(const std::wstring &folder)
{
    if (folder.empty())
        throw Error("no secret folder", 0);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return;
        throw Error("the secret folder is a file", 0);
    }
    // Parents are created first, recursively. For C:\a\b the call for C:\a runs, and it stops
    // there because the character before its last separator is the drive colon.
    const std::size_t cut = folder.find_last_of(L"\\/");
    // Stop at a drive root ("C:") or a share root; those exist or cannot be made.
    if (cut != std::wstring::npos && cut > 0 && folder[cut - 1] != L':' && folder[cut - 1] != L'\\')
        makeFolder(folder.substr(0, cut));
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        failWithLastError("could not create the secret folder");
}

std::vector<unsigned char> readFile(const std::wstring &path, bool &missing)
{
    missing = false;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a missing file or folder sets missing; any other open failure throws.
    if (!file.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            missing = true;
            return {};
        }
        fail("could not open the secret file", code);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        failWithLastError("could not read the secret file");
    // A token blob is a few hundred bytes; anything huge is not ours.
    if (size.QuadPart > 1024 * 1024)
        throw Error("the secret file is too large", 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD done = 0;
    // An empty file skips the read and returns an empty vector, which unprotect then rejects as
    // damaged with code 0.
    if (!bytes.empty()
        && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)
            || done != bytes.size()))
        failWithLastError("could not read the secret file");
    return bytes;
}

} // namespace

bool isValidName(const std::wstring &name)
{
    // Only ASCII letters, digits, underscore and hyphen pass, so "a.b", "../x" and a 65-character
    // name are all rejected.
    if (name.empty() || name.size() > 64)
        return false;
    for (const wchar_t c : name) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')
            || c == L'_' || c == L'-';
        if (!ok)
            return false;
    }
    return true;
}

std::vector<unsigned char> protect(const std::string &plain)
{
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()));
    in.cbData = static_cast<DWORD>(plain.size());
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB out{};
    if (!CryptProtectData(&in, kDescription, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        failWithLastError("could not protect the secret");
    // DPAPI allocates the output buffer, and it is returned with LocalFree once it has been
    // copied.
    std::vector<unsigned char> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
}

std::string unprotect(const std::vector<unsigned char> &blob)
{
    DATA_BLOB in;
    in.pbData = const_cast<BYTE *>(blob.data());
    in.cbData = static_cast<DWORD>(blob.size());
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB out{};
    // An empty blob is refused without calling DPAPI and reports code 0; otherwise the code is
    // read right after the failing call.
    if (blob.empty()
        || !CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        fail("the secret file is damaged or belongs to another user", blob.empty() ? 0 : GetLastError());
    std::string plain(reinterpret_cast<const char *>(out.pbData), out.cbData);
    // The decrypted buffer is wiped before it is freed.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

std::wstring defaultFolder()
{
    PWSTR base = nullptr;
    // KF_FLAG_CREATE asks the shell to create the base folder if it is missing; the secrets
    // subfolder is created later by write.
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base);
    if (FAILED(hr)) {
        CoTaskMemFree(base);
        throw Error("the local application data folder is unknown", static_cast<unsigned long>(hr));
    }
    std::wstring folder(base);
    CoTaskMemFree(base);
    return folder + L"\\Tavrin\\secrets";
}

std::optional<std::string> read(const std::wstring &folder, const std::wstring &name)
{
    bool missing = false;
    // An invalid name throws before any file is touched, and a missing file yields nothing instead
    // of an error.
    const std::vector<unsigned char> blob = readFile(entryPath(folder, name), missing);
    if (missing)
        return std::nullopt;
    return unprotect(blob);
}

void write(const std::wstring &folder, const std::wstring &name, const std::string &value)
{
    // The name is checked and the value encrypted before the folder is created, so either failure
    // leaves the disk unchanged.
    const std::wstring path = entryPath(folder, name);
    const std::vector<unsigned char> blob = protect(value);
    makeFolder(folder);

    // A fresh temporary name per write, so an interrupted earlier write is never reused.
    const std::wstring temp = path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(GetTickCount64());
    {
        // CREATE_NEW with no sharing fails on an existing name and keeps other processes out while
        // the blob is written.
        FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            failWithLastError("could not create the secret file");
        DWORD done = 0;
        const bool written = WriteFile(file.get(), blob.data(), static_cast<DWORD>(blob.size()), &done, nullptr)
            && done == blob.size() && FlushFileBuffers(file.get());
        // The code is saved before close can overwrite it; if only the close fails, the close's
        // own code is reported.
        const DWORD code = GetLastError();
        if (!file.close() || !written) {
            DeleteFileW(temp.c_str());
            fail("could not write the secret file", written ? GetLastError() : code);
        }
    }
    // The previous entry stays intact until this move succeeds; if the move fails, the temporary
    // file is deleted.
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        fail("could not replace the secret file", code);
    }
}

void remove(const std::wstring &folder, const std::wstring &name)
{
    const std::wstring path = entryPath(folder, name);
    if (!DeleteFileW(path.c_str())) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            fail("could not delete the secret file", code);
    }
}

} // namespace DpapiSecretFile

// The DPAPI secret files as the Windows client relies on them: what is written reads back
// exactly, a missing entry reads as nothing, and a blob that was damaged or made elsewhere is
// refused instead of being returned as a token. Plain C++ (no Qt): built with mingw-w64 and run
// under Wine by tests/wine/run-wine-test; exits non-zero and prints each failed check.

#include "platform/dpapi_secret_file_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace dsf = DpapiSecretFile;

namespace {

int g_failures = 0;
int g_checks = 0;
std::string g_case;

void check(bool ok, const std::string &what)
{
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL: %s: %s\n", g_case.c_str(), what.c_str());
        std::fflush(stdout);
    }
}

// True when the call throws DpapiSecretFile::Error.
bool throwsError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const dsf::Error &) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

std::vector<unsigned char> readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool contains(const std::vector<unsigned char> &haystack, const std::string &needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::vector<std::string> filesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Value
{
    const char *label;
    std::string text;
};

const std::vector<Value> &values()
{
    static const std::vector<Value> table = {
        {"token", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJl"},
        {"unicode and newlines", "\xe4\xbb\xa4\xe7\x89\x8c \xe2\x9c\x93\nsecond line\r\n\tend \xf0\x9f\x94\x91"},
        {"empty", ""},
        {"embedded nul", std::string("a\0b", 3)},
        {"long", std::string(5000, 'x')},
    };
    return table;
}

void protectRoundTrip()
{
    for (const Value &value : values()) {
        g_case = std::string("protect round trip, ") + value.label;
        try {
            const std::vector<unsigned char> blob = dsf::protect(value.text);
            check(dsf::unprotect(blob) == value.text, "unprotect gives back the text");
            if (value.text.size() >= 8)
                check(!contains(blob, value.text), "the blob does not hold the text in the clear");
        } catch (const std::exception &e) {
            check(false, std::string("threw ") + e.what());
        }
    }
}

void fileRoundTrip(const fs::path &root)
{
    int serial = 0;
    for (const Value &value : values()) {
        g_case = std::string("file round trip, ") + value.label;
        // Missing parents are made too.
        const fs::path folder = root / ("case-" + std::to_string(++serial)) / "deeper" / "secrets";
        const std::wstring f = folder.wstring();
        try {
            check(!dsf::read(f, L"access_token").has_value(), "a missing entry reads as nothing");
            dsf::remove(f, L"access_token");
            dsf::write(f, L"other_secret", "unrelated");
            dsf::write(f, L"access_token", "first");
            dsf::write(f, L"access_token", value.text);
            check(dsf::read(f, L"access_token") == std::optional<std::string>(value.text), "reads back the overwrite");
            check(dsf::read(f, L"other_secret") == std::optional<std::string>("unrelated"), "other entry kept");
            check(filesIn(folder) == std::vector<std::string>{"access_token.bin", "other_secret.bin"},
                  "one blob per entry and no temporary file left");
            if (value.text.size() >= 8)
                check(!contains(readBytes(folder / "access_token.bin"), value.text), "the file holds no clear text");
            dsf::remove(f, L"access_token");
            check(!dsf::read(f, L"access_token").has_value(), "a removed entry reads as nothing");
            dsf::remove(f, L"access_token");
            check(dsf::read(f, L"other_secret") == std::optional<std::string>("unrelated"), "other entry survives");
        } catch (const std::exception &e) {
            check(false, std::string("threw ") + e.what());
        }
    }
}

struct Tamper
{
    const char *label;
    std::function<void(std::vector<unsigned char> &)> change;
};

void tamperedBlobsAreRefused(const fs::path &root)
{
    const std::vector<Tamper> tampers = {
        // A blob ends with the encrypted text and then its signature. (Wine does not check the
        // header fields in between, such as the description, so no case flips those.)
        {"byte flipped in the encrypted text", [](auto &b) { b[b.size() - 30] ^= 0x01; }},
        {"last byte flipped", [](auto &b) { b.back() ^= 0x80; }},
        {"first byte flipped", [](auto &b) { b.front() ^= 0x01; }},
        {"cut short", [](auto &b) { b.resize(b.size() - 16); }},
        {"emptied", [](auto &b) { b.clear(); }},
        {"not a blob at all", [](auto &b) { b.assign(200, 0x5a); }},
        {"a blob made with other entropy", [](auto &b) {
             const std::string plain = "foreign token";
             DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()))};
             DATA_BLOB out{};
             if (CryptProtectData(&in, L"other", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
                 b.assign(out.pbData, out.pbData + out.cbData);
                 LocalFree(out.pbData);
             }
         }},
    };
    const fs::path folder = root / "tampered";
    const std::wstring f = folder.wstring();
    for (const Tamper &tamper : tampers) {
        g_case = std::string("tampered blob, ") + tamper.label;
        try {
            dsf::write(f, L"access_token", "genuine token value");
            std::vector<unsigned char> bytes = readBytes(folder / "access_token.bin");
            const std::vector<unsigned char> original = bytes;
            tamper.change(bytes);
            check(bytes != original, "the file was changed");
            writeBytes(folder / "access_token.bin", bytes);
            check(throwsError([&] { (void)dsf::read(f, L"access_token"); }), "reading it fails");
            // The entry can still be replaced afterwards (signing in again repairs it).
            dsf::write(f, L"access_token", "new token");
            check(dsf::read(f, L"access_token") == std::optional<std::string>("new token"), "a new write repairs it");
        } catch (const std::exception &e) {
            check(false, std::string("threw ") + e.what());
        }
    }
}

void invalidNamesAreRefused(const fs::path &root)
{
    const std::vector<std::pair<const char *, std::wstring>> names = {
        {"empty", L""},
        {"parent folder", L".."},
        {"climbs out", L"..\\escaped"},
        {"slash", L"a/b"},
        {"drive", L"C:x"},
        {"dot", L"token.bak"},
        {"stream", L"token:alt"},
        {"blank", L"a b"},
        {"non-ASCII", L"\u4ee4\u724c"},
        {"too long", std::wstring(65, L'a')},
    };
    const fs::path folder = root / "names" / "secrets";
    const std::wstring f = folder.wstring();
    for (const auto &[label, name] : names) {
        g_case = std::string("invalid name, ") + label;
        check(!dsf::isValidName(name), "isValidName refuses it");
        check(throwsError([&] { dsf::write(f, name, "v"); }), "write refuses it");
        check(throwsError([&] { (void)dsf::read(f, name); }), "read refuses it");
        check(throwsError([&] { dsf::remove(f, name); }), "remove refuses it");
        check(!fs::exists(root / "names"), "nothing was created");
    }
    g_case = "valid name limits";
    check(dsf::isValidName(L"access_token") && dsf::isValidName(L"A-z_09") && dsf::isValidName(std::wstring(64, L'a')),
          "plain names are accepted");
}

void defaultFolderIsPerUserLocalAppData()
{
    g_case = "default folder";
    try {
        const std::wstring folder = dsf::defaultFolder();
        const std::wstring suffix = L"\\Tavrin\\secrets";
        check(folder.size() > suffix.size() && folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) == 0,
              "ends in \\Tavrin\\secrets");
        wchar_t local[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            check(_wcsicmp(folder.c_str(), (std::wstring(local) + suffix).c_str()) == 0, "lies in LOCALAPPDATA");
        dsf::write(folder, L"tavrin_selftest", "value");
        check(dsf::read(folder, L"tavrin_selftest") == std::optional<std::string>("value"), "round trip there");
        dsf::remove(folder, L"tavrin_selftest");
        check(!dsf::read(folder, L"tavrin_selftest").has_value(), "removed there");
    } catch (const std::exception &e) {
        check(false, std::string("threw ") + e.what());
    }
}

} // namespace

int main()
{
    const fs::path root = fs::temp_directory_path() / ("tavrin-dpapi-test-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root);
    fs::create_directories(root);

    protectRoundTrip();
    fileRoundTrip(root);
    tamperedBlobsAreRefused(root);
    invalidNamesAreRefused(root);
    defaultFolderIsPerUserLocalAppData();

    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::printf("%s: %d checks, %d failed\n", g_failures ? "FAIL" : "PASS", g_checks, g_failures);
    return g_failures ? 1 : 0;
}

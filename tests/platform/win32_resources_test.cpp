// The program's resources, read back from an executable that carries them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// Looks the resource up in the running executable's own module and returns an empty vector when it
// is absent. The size comes from SizeofResource, not from anything in the data.
std::vector<std::uint8_t> Resource(const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (found == nullptr)
        return {};
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
    return {data, data + SizeofResource(nullptr, found)};
}

std::wstring ThisProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the characters copied without the terminator, so the resize trims
    // the unused padding. A longer path is cut at MAX_PATH.
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path;
}

TEST(Resources, VersionIsRussianOneZeroZeroZeroOfZorvend)
{
    const std::wstring path = ThisProgram();
    DWORD handle = 0;
    // A size of 0 means the file has no version resource, which gives an empty buffer that the
    // next assertion stops on.
    std::vector<std::uint8_t> info(GetFileVersionInfoSizeW(path.c_str(), &handle));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query gives the fixed block. Each MS word holds the major version in its high half
    // and the minor in its low half, so 0x00010000 with LS 0 reads as 1.0.0.0.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    EXPECT_EQ(translation[0], 0x0419); // Russian
    EXPECT_EQ(translation[1], 1251);

    const auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT size = 0;
        // The block name joins the language and code page in hex: 0419, then 04E3, which is 1251.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041904E3\\") + name;
        // A missing value returns a marker text, so a failed comparison prints something readable
        // instead of reading through a null pointer.
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &size) || value == nullptr)
            return std::wstring(L"<missing>");
        return std::wstring(value);
    };
    EXPECT_EQ(text(L"ProductName"), L"Зорвенд");
    EXPECT_EQ(text(L"FileVersion"), L"1.0.0.0");
    EXPECT_EQ(text(L"ProductVersion"), L"1.0.0.0");
    // The entry must exist but be empty; a missing one would compare as the marker text.
    EXPECT_EQ(text(L"CompanyName"), L"");
}

TEST(Resources, MainIconHoldsTheTenImages)
{
    const std::vector<std::uint8_t> group = Resource(L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // The group holds a 6-byte header whose bytes 4 and 5 give the image count, little-endian,
    // followed by 14-byte entries. In each entry, a width byte of 0 stands for 256 and bytes 6 and
    // 7 hold the bits per pixel.
    const int count = group[4] | group[5] << 8;
    std::vector<std::pair<int, int>> images; // (size, bits per pixel)
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = group.data() + 6 + 14 * i;
        images.emplace_back(entry[0] == 0 ? 256 : entry[0], entry[6] | entry[7] << 8);
    }
    const std::vector<std::pair<int, int>> expected{{48, 4}, {32, 4}, {16, 4},  {48, 8},  {32, 8},
                                                    {16, 8}, {96, 32}, {48, 32}, {32, 32}, {16, 32}};
    EXPECT_EQ(images, expected);
    // Loading at 16 x 16 shows the system can build a usable icon from the group.
    EXPECT_NE(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 16, 16, 0), nullptr);
}

TEST(Resources, ManifestAsksForCommonControlsSixAsInvoker)
{
    const std::vector<std::uint8_t> bytes = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    const std::string manifest(bytes.begin(), bytes.end());
    // These are plain substring searches, so the attribute order and spacing inside each fragment
    // must match exactly.
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
    EXPECT_NE(manifest.find(R"(level="asInvoker" uiAccess="false")"), std::string::npos);
}

// What the system's loader read from the manifest into the process's
// activation context: per-monitor awareness, version 2 first, with the
// older systems' setting beside it.
TEST(Resources, ManifestDeclaresPerMonitorDpiAwareness)
{
    const auto setting = [](const wchar_t* space, const wchar_t* name) {
        std::wstring value(64, L'\0');
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, nullptr, space, name, value.data(), value.size(), &written) || written == 0)
            return std::wstring(L"<missing>");
        // The written count includes the terminating null, which the resize drops. A value longer
        // than 64 characters makes the query fail, and it then reads as missing.
        value.resize(written - 1);
        return value;
    };
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
}

} // namespace

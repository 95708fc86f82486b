// A Windows program run beside zorvend.exe under Wine, to put text on the clipboard and read what it holds.

// A Windows program that the end-to-end tests run under Wine as any program
// that copies or pastes would:
//
//   clipboard_client put TEXT    the clipboard's content becomes TEXT
//   clipboard_client read DIR    writes what the clipboard holds into DIR:
//                                formats.txt, the name (or number) of each
//                                format, one a line; dib.bin, png.bin and
//                                text.txt with the bytes of CF_DIB, "PNG"
//                                and the text (UTF-8), where it holds them
//
// Exit status 0, or 1 when the clipboard could not be opened.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

bool Open()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(20);
    }
    return false;
}

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

void WriteFile(const std::wstring& path, const void* bytes, std::size_t size)
{
    if (std::FILE* file = _wfopen(path.c_str(), L"wb")) {
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

// The bytes of `format`, into `path`, when the clipboard has them.
void WriteFormat(UINT format, const std::wstring& path)
{
    HANDLE data = GetClipboardData(format);
    if (data == nullptr)
        return;
    const void* bytes = GlobalLock(data);
    WriteFile(path, bytes, GlobalSize(data));
    GlobalUnlock(data);
}

int Put(const wchar_t* text)
{
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    if (!Open())
        return 1;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    return 0;
}

int Read(const std::wstring& dir)
{
    if (!Open())
        return 1;
    std::string formats;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        wchar_t name[256];
        formats += GetClipboardFormatNameW(format, name, 256) > 0 ? Utf8(name) : std::to_string(format);
        formats += '\n';
    }
    WriteFile(dir + L"\\formats.txt", formats.data(), formats.size());
    WriteFormat(CF_DIB, dir + L"\\dib.bin");
    WriteFormat(RegisterClipboardFormatW(L"PNG"), dir + L"\\png.bin");
    if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
        const std::string utf8 = Utf8(static_cast<const wchar_t*>(GlobalLock(text)));
        GlobalUnlock(text);
        WriteFile(dir + L"\\text.txt", utf8.data(), utf8.size());
    }
    CloseClipboard();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"put")
        return Put(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"read")
        return Read(argv[2]);
    std::fprintf(stderr, "usage: clipboard_client put TEXT | read DIR\n");
    return 2;
}

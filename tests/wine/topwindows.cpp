// wine_top_windows: the titles of the visible top-level windows, one a line, for the installer's
// check that the demo shows its window (Wine's null display driver shows nothing to look at).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL CALLBACK printTitle(HWND window, LPARAM) {
    wchar_t title[512] = {};
    if (!IsWindowVisible(window) || GetWindowTextW(window, title, 511) == 0)
        return TRUE;
    const int size = WideCharToMultiByte(CP_UTF8, 0, title, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, title, -1, text.data(), size, nullptr, nullptr);
    std::printf("%s\n", text.c_str());
    return TRUE;
}

} // namespace

int main() {
    return EnumWindows(printTitle, 0) ? 0 : 1;
}

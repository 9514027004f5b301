#include "platform/Text.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Glyphs.h"
#include "platform/win32/TopDownBitmap.h"
#include "platform/win32/WideText.h"

namespace {

// GDI draws the text in white on black into a DIB section; every lit pixel is a glyph pixel.
// The default GUI font is used because its system font links reach Hangul on a Windows of any
// language; antialiasing is off, so a glyph pixel is exactly the text colour, as on a raster font.
struct TextScratch {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ firstBitmap = nullptr;
    uint32_t* bits = nullptr;
    std::vector<uint8_t> coverage;
    int width = 0;
    int height = 0;

    bool prepare() {
        if (dc != nullptr) {
            return true;
        }
        dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr) {
            return false;
        }
        LOGFONTW shape{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(shape), &shape);
        shape.lfQuality = NONANTIALIASED_QUALITY;
        font = CreateFontIndirectW(&shape);
        SelectObject(
            dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
        return true;
    }

    bool reserve(int w, int h) {
        if (bitmap != nullptr && w <= width && h <= height) {
            return true;
        }
        int newWidth = std::max(w, width);
        int newHeight = std::max(h, height);
        BITMAPINFO info = topDownBitmap(newWidth, newHeight);
        void* newBits = nullptr;
        HBITMAP newBitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &newBits, nullptr, 0);
        if (newBitmap == nullptr || newBits == nullptr) {
            return false;
        }
        HGDIOBJ previous = SelectObject(dc, newBitmap);
        if (bitmap == nullptr) {
            firstBitmap = previous;
        } else {
            DeleteObject(bitmap);
        }
        bitmap = newBitmap;
        bits = static_cast<uint32_t*>(newBits);
        width = newWidth;
        height = newHeight;
        return true;
    }
};

// Never destroyed: text may still be drawn by the globals' destructors at exit.
TextScratch& scratch() {
    static auto* text = new TextScratch();
    return *text;
}

// The measured size of the text, in the scratch's font; false when there is nothing to draw.
bool measure(TextScratch& gdi, const std::wstring& text, SIZE& extent) {
    return !text.empty() && gdi.prepare() &&
           GetTextExtentPoint32W(gdi.dc, text.c_str(), static_cast<int>(text.size()), &extent) &&
           extent.cx > 0 && extent.cy > 0;
}

}  // namespace

int textWidth(const char* utf8) {
    if (utf8 == nullptr) return 0;
    SIZE extent{};
    return measure(scratch(), widen(utf8), extent) ? static_cast<int>(extent.cx) : 0;
}

void drawText(Surface& dst, int x, int y, const char* utf8, Colour colour, bool opaque,
              Colour background) {
    if (utf8 == nullptr || dst.empty()) {
        return;
    }
    std::wstring text = widen(utf8);
    TextScratch& gdi = scratch();
    SIZE extent{};
    if (!measure(gdi, text, extent)) {
        return;
    }
    // The measured width is the sum of the advances: a glyph may reach beyond it (the last
    // one's overhang, the first one's underhang). The text is drawn with room around it, and
    // every lit pixel is kept.
    const int margin = static_cast<int>(extent.cy);
    const int width = static_cast<int>(extent.cx) + 2 * margin;
    const int height = static_cast<int>(extent.cy);
    if (!gdi.reserve(width, height)) {
        return;
    }
    for (int row = 0; row < height; ++row) {
        std::fill_n(gdi.bits + static_cast<size_t>(row) * gdi.width, width, 0u);
    }
    TextOutW(gdi.dc, margin, 0, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();

    // Antialiasing is off: a pixel is covered or not.
    std::vector<uint8_t>& coverage = gdi.coverage;
    coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        const uint32_t* glyphs = gdi.bits + static_cast<size_t>(row) * gdi.width;
        uint8_t* cover = coverage.data() + static_cast<size_t>(row) * width;
        for (int column = 0; column < width; ++column) {
            cover[column] = (glyphs[column] & 0x00FFFFFFu) != 0 ? 255 : 0;
        }
    }
    // An opaque text's box is its measured cell, as TextOut fills it; the glyphs go over it.
    if (opaque) {
        drawRectangle(dst, x, y, x + static_cast<int>(extent.cx), y + height, background, 1,
                      background);
    }
    drawCoverage(dst, x - margin, y, width, height, coverage.data(), width, colour, false, 0);
}

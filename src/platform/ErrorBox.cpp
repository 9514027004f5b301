/*
 * Breaks a message into lines, works out where a box and its button go, and paints them straight
 * into a pixel surface. layoutErrorBox comes first, and drawErrorBox only reads the layout it
 * returned, so the box can be painted again with the button in or out without breaking the text
 * anew. insideRect tests a point against a rectangle such as the button's. Nothing is kept here
 * between calls.
 */
#include "platform/ErrorBox.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace {

constexpr int BOX_WIDTH = 520;
constexpr int CAPTION_HEIGHT = 26;
constexpr int LINE_HEIGHT = 18;
constexpr int MARGIN = 18;
constexpr int SIGN_SIZE = 32;
constexpr int BUTTON_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 26;
// About what a line of the box's width holds in the user-interface font.
constexpr size_t LINE_BYTES = 56;
constexpr size_t MOST_LINES = 12;

constexpr Colour FACE = rgb(240, 240, 240);
constexpr Colour EDGE = rgb(100, 100, 100);
constexpr Colour CAPTION_BAR = rgb(40, 70, 130);
constexpr Colour CAPTION_TEXT = rgb(255, 255, 255);
constexpr Colour TEXT = rgb(0, 0, 0);
constexpr Colour SIGN = rgb(200, 30, 30);
constexpr Colour BUTTON = rgb(225, 225, 225);
constexpr Colour BUTTON_PRESSED = rgb(200, 200, 200);
constexpr Colour BUTTON_EDGE = rgb(0, 90, 200);
constexpr Colour SHADE = rgb(0, 0, 0);

// A null text counts as empty, and the result holds at least one line, which may be empty. Text
// past MOST_LINES is dropped without a mark. The loop also runs at the very end of the text, so a
// final newline gives one empty paragraph, which the trimming below takes off.
std::vector<std::string> breakLines(const char* text) {
    std::vector<std::string> lines;
    std::string all = text != nullptr ? text : "";
    size_t at = 0;
    while (at <= all.size() && lines.size() < MOST_LINES) {
        size_t newline = all.find('\n', at);
        std::string paragraph =
            all.substr(at, newline == std::string::npos ? std::string::npos : newline - at);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        // Long lines break at the last space that fits, or inside a word that is longer.
        while (paragraph.size() > LINE_BYTES && lines.size() < MOST_LINES) {
            size_t cut = utf8Cut(paragraph.c_str(), paragraph.size(), LINE_BYTES);
            // The search starts at the cut itself, so a word that ends exactly there stays whole.
            // If 60 bytes have their last space at 50, the line takes bytes 0 to 49 and the rest
            // starts at 51. A space at 0 is passed over, as cutting there would add an empty line.
            size_t space = paragraph.rfind(' ', cut);
            if (space != std::string::npos && space > 0) cut = space;
            if (cut == 0) cut = LINE_BYTES;
            lines.push_back(paragraph.substr(0, cut));
            size_t next = paragraph.find_first_not_of(' ', cut);
            paragraph = next == std::string::npos ? std::string() : paragraph.substr(next);
        }
        if (lines.size() < MOST_LINES) lines.push_back(paragraph);
        if (newline == std::string::npos) break;
        at = newline + 1;
    }
    // The system's texts end in a line break; it is not a line of its own.
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// The stop sign: a red disc with a white cross.
void drawStopSign(Surface& picture, int left, int top) {
    const int r = SIGN_SIZE / 2;
    for (int y = 0; y < SIGN_SIZE; ++y) {
        for (int x = 0; x < SIGN_SIZE; ++x) {
            // Distances are doubled so that the centre, which lies between pixels 15 and 16, needs
            // no fractions: dx runs over the odd numbers from -31 to 31. The corner gives 961 +
            // 961 = 1922, more than 4 * 16 * 16 = 1024, and stays unpainted.
            int dx = 2 * x + 1 - SIGN_SIZE;
            int dy = 2 * y + 1 - SIGN_SIZE;
            if (dx * dx + dy * dy > 4 * r * r) continue;
            int px = left + x;
            int py = top + y;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            // Each arm is three pixels wide in a row, since dx - dy is even and only -2, 0 and 2
            // pass; the second limit ends the arms at pixels 8 and 23.
            bool cross = (std::abs(dx - dy) <= 3 || std::abs(dx + dy) <= 3) &&
                         std::abs(dx) <= SIGN_SIZE / 2 && std::abs(dy) <= SIGN_SIZE / 2;
            picture.pixels[static_cast<size_t>(py) * picture.width + px] =
                cross ? rgb(255, 255, 255) : SIGN;
        }
    }
}

void fill(Surface& picture, const FitRect& r, Colour pen, Colour brush) {
    drawRectangle(picture, r.x, r.y, r.x + r.width, r.y + r.height, pen, 1, brush);
}

}  // namespace

bool insideRect(const FitRect& rect, int x, int y) {
    // The right and bottom edges are outside: with x 10 and width 5, 10 to 14 are in and 15 is
    // not.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

ErrorBoxLayout layoutErrorBox(int pictureWidth, int pictureHeight, const char* text) {
    ErrorBoxLayout layout;
    layout.lines = breakLines(text);
    int textHeight = static_cast<int>(layout.lines.size()) * LINE_HEIGHT;
    // One line needs only 18 pixels, but the stop sign beside it needs 32, so the body is never
    // lower than the sign.
    int bodyHeight = std::max(textHeight, SIGN_SIZE);
    layout.box.width = std::min(BOX_WIDTH, std::max(pictureWidth, 1));
    layout.box.height = CAPTION_HEIGHT + MARGIN + bodyHeight + MARGIN + BUTTON_HEIGHT + MARGIN;
    layout.box.x = (pictureWidth - layout.box.width) / 2;
    // On an 800 x 600 picture a one-line box is 138 high and sits at (140, 231). On a picture
    // lower than the box the top stays at 0, so the caption bar is kept.
    layout.box.y = std::max(0, (pictureHeight - layout.box.height) / 2);
    layout.okButton.width = BUTTON_WIDTH;
    layout.okButton.height = BUTTON_HEIGHT;
    layout.okButton.x = layout.box.x + layout.box.width - MARGIN - BUTTON_WIDTH;
    layout.okButton.y = layout.box.y + layout.box.height - MARGIN - BUTTON_HEIGHT;
    return layout;
}

void drawErrorBox(Surface& picture, const ErrorBoxLayout& layout, const char* caption,
                  bool okPressed) {
    const FitRect& box = layout.box;
    FitRect shadow{box.x + 4, box.y + 4, box.width, box.height};
    // The shadow goes first: the box then covers all of it but a strip of four pixels at the right
    // and the bottom.
    fill(picture, shadow, SHADE, SHADE);
    fill(picture, box, EDGE, FACE);
    fill(picture, FitRect{box.x, box.y, box.width, CAPTION_HEIGHT}, EDGE, CAPTION_BAR);
    drawText(picture, box.x + 10, box.y + (CAPTION_HEIGHT - 16) / 2,
             caption != nullptr ? caption : "", CAPTION_TEXT, false, 0);
    int bodyTop = box.y + CAPTION_HEIGHT + MARGIN;
    drawStopSign(picture, box.x + MARGIN, bodyTop);
    int textLeft = box.x + MARGIN + SIGN_SIZE + MARGIN;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        drawText(picture, textLeft, bodyTop + static_cast<int>(i) * LINE_HEIGHT,
                 layout.lines[i].c_str(), TEXT, false, 0);
    }
    const FitRect& ok = layout.okButton;
    fill(picture, ok, BUTTON_EDGE, okPressed ? BUTTON_PRESSED : BUTTON);
    int shift = okPressed ? 1 : 0;
    drawText(picture, ok.x + ok.width / 2 - 9 + shift, ok.y + (ok.height - 16) / 2 + shift, "OK",
             TEXT, false, 0);
}

#pragma once
// The error box that the game draws itself over its own picture, where the system has no message
// box of its own to offer (a desktop without helper programs): a caption bar, the stop sign, the
// text and an OK button.
#include <string>
#include <vector>

#include "platform/PictureFit.h"
#include "platform/Surface.h"

struct ErrorBoxLayout {
    FitRect box;
    FitRect okButton;
    std::vector<std::string> lines;
};

// The box centred on a picture of the given size, the text broken into lines that fit it.
ErrorBoxLayout layoutErrorBox(int pictureWidth, int pictureHeight, const char* text);
// The OK button is drawn pushed in while it is held down.
void drawErrorBox(Surface& picture, const ErrorBoxLayout& layout, const char* caption,
                  bool okPressed);
bool insideRect(const FitRect& rect, int x, int y);

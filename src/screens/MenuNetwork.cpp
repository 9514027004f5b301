#include "screens/MenuScreen.h"

#include <string>
#include <vector>

#include "net/Discovery.h"
#include "platform/Text.h"
#include "screens/MenuLayout.h"
#include "shell/Globals.h"
#include "shell/ScreenState.h"

using namespace menu;

namespace {

constexpr Colour HOST_FOCUS_EDGE = rgb(255, 214, 110);

constexpr std::array<MenuButton, 3> NET_MENU_BUTTONS{{
    {{690, 935, 100, 206}, {622, 90, 330, 150}, SCREEN_HOST_ROOM},
    {{750, 930, 290, 360}, {622, 280, 310, 100}, SCREEN_GUEST_ROOM},
    {{760, 935, 453, 528}, {622, 440, 310, 100}, SCREEN_TITLE},
}};

// Left of the network menu's buttons and their highlights, under the flying craft.
constexpr Bounds JOIN_PANEL{452, 616, 238, 526};
constexpr Bounds JOIN_FIELD{459, 609, 266, 292};
constexpr int32_t FIELD_TEXT_X = JOIN_FIELD.left + 6;
constexpr int32_t FIELD_TEXT_ROOM = JOIN_FIELD.right - 6 - FIELD_TEXT_X;
constexpr int32_t FOUND_TOP = 330;
constexpr int32_t FOUND_HEIGHT = 46;
constexpr int32_t FOUND_GAP = 4;
// Beside the list's title, the buttons that scroll it when it holds more than it shows.
constexpr Bounds SCROLL_UP{567, 587, 304, 324};
constexpr Bounds SCROLL_DOWN{589, 609, 304, 324};
// Between the room's left panels and its craft panel.
constexpr Bounds MEETING_PANEL{392, 572, 66, 398};
constexpr size_t MEETING_LINE_CHARS = 23;

Bounds foundHostBounds(size_t index) {
    const int32_t top = FOUND_TOP + static_cast<int32_t>(index) * (FOUND_HEIGHT + FOUND_GAP);
    return Bounds{JOIN_FIELD.left, JOIN_FIELD.right, top, top + FOUND_HEIGHT};
}

// A line of the meeting panel: at most this many characters, and as wide as its inside.
constexpr int32_t MEETING_TEXT_ROOM = MEETING_PANEL.right - MEETING_PANEL.left - 20;

bool fitsLine(const std::string& line, size_t width) {
    return line.size() <= width && textWidth(line.c_str()) <= MEETING_TEXT_ROOM;
}

// Words to lines of at most `width` characters that fit the panel; a longer word (a long host
// name) is cut into lines of its own.
std::vector<std::string> wrapWords(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        if (!line.empty() && !fitsLine(line + " " + word, width)) {
            lines.push_back(line);
            line.clear();
        }
        while (line.empty() && word.size() > 1 && !fitsLine(word, width)) {
            size_t cut = 1;
            while (cut < word.size() && fitsLine(word.substr(0, cut + 1), width)) ++cut;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Where the first shown character of the text is, so that its end fits the room: the
// shortest cut from the front, found by halves (a shorter tail is never wider).
size_t tailThatFits(const std::string& text, int32_t room) {
    size_t low = 0;
    size_t high = text.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (textWidth(text.c_str() + mid) <= room) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

}  // namespace

void MenuScreen::drawNetMenu(Surface& paintSurface) {
    beginFrame(netMenuBackground);
    highlightOnto(buttonHighlight, netMenuHighlights, 0, buttonHighlight.y);
    drawJoinPanel();
    presentFrame(paintSurface);
    caretCount = nextCount(caretCount);
}

// Without its picture a screen draws nothing, and so nothing is drawn over it.
void MenuScreen::drawJoinPanel() {
    if (netMenuBackground.empty()) {
        return;
    }
    boxOnto(JOIN_PANEL.left, JOIN_PANEL.top, JOIN_PANEL.right, JOIN_PANEL.bottom, PANEL_EDGE, 2,
            PANEL_FILL);
    textOnto(JOIN_FIELD.left, JOIN_PANEL.top + 6, "JOIN ADDRESS", TEXT_LABEL, false, 0);
    boxOnto(JOIN_FIELD.left, JOIN_FIELD.top, JOIN_FIELD.right, JOIN_FIELD.bottom, PANEL_EDGE, 2,
            FIELD_FILL);
    // A text too long for the field shows its end, where the typing goes on; measured with
    // the caret, so the text stays put while it blinks.
    const std::string& value = joinField.value();
    if (value != fieldTailOf) {
        fieldTailOf = value;
        fieldTailFrom = tailThatFits(value + "_", FIELD_TEXT_ROOM);
    }
    std::string shown = value.substr(std::min(fieldTailFrom, value.size()));
    if (fieldFocused && caretCount / 40 % 2 == 0) shown += "_";
    textOnto(FIELD_TEXT_X, JOIN_FIELD.top + 5, shown.c_str(), TEXT_LIGHT, false, 0);
    textOnto(JOIN_FIELD.left, FOUND_TOP - 24, "HOSTS FOUND", TEXT_LABEL, false, 0);
    if (lanDiscovery.found.empty()) {
        textOnto(JOIN_FIELD.left + 6, FOUND_TOP + 4, "Searching...", TEXT_LABEL, false, 0);
    }
    const size_t first = firstFoundShown();
    if (lanDiscovery.found.size() > FOUND_HOSTS_SHOWN) {
        scrollButtonOnto(SCROLL_UP, true, first > 0);
        scrollButtonOnto(SCROLL_DOWN, false, first + FOUND_HOSTS_SHOWN < lanDiscovery.found.size());
    }
    for (size_t i = 0; i < FOUND_HOSTS_SHOWN && first + i < lanDiscovery.found.size(); ++i) {
        const FoundHost& host = lanDiscovery.found[first + i];
        const Bounds b = foundHostBounds(i);
        // The keys' focus on a host found lights its frame as a hover lights a button.
        const bool lit = hostFocused == static_cast<int32_t>(i);
        boxOnto(b.left, b.top, b.right, b.bottom, lit ? HOST_FOCUS_EDGE : PANEL_EDGE, lit ? 3 : 2,
                FIELD_FILL);
        const std::string where = joinText(dottedAddress(host.address), host.port);
        textOnto(b.left + 6, b.top + 4, where.c_str(), TEXT_LIGHT, false, 0);
        const std::string craft = std::string("Host flies ") + craftName(host.craft);
        textOnto(b.left + 6, b.top + 24, craft.c_str(), TEXT_LABEL, false, 0);
    }
}

// A small button with a triangle pointing up or down; a dim one when it cannot scroll.
void MenuScreen::scrollButtonOnto(const Bounds& at, bool up, bool enabled) {
    boxOnto(at.left, at.top, at.right, at.bottom, PANEL_EDGE, 1, FIELD_FILL);
    const Colour ink = enabled ? TEXT_LIGHT : PANEL_EDGE;
    const int32_t middle = (at.left + at.right) / 2;
    const int32_t rows = 6;
    const int32_t top = (at.top + at.bottom - rows) / 2;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t half = up ? row : rows - 1 - row;
        // A step of the frame like the box under it, so it is drawn over that box.
        boxOnto(middle - half - 1, top + row, middle + half + 1, top + row + 1, ink, 1, ink);
    }
}

size_t MenuScreen::firstFoundShown() {
    const size_t count = lanDiscovery.found.size();
    // Hosts that came in at the front since the last look push the list down: a list scrolled
    // down keeps showing the hosts it showed.
    const uint32_t arrived = lanDiscovery.arrivals - foundArrivalsSeen;
    foundArrivalsSeen = lanDiscovery.arrivals;
    if (foundScroll > 0) foundScroll += std::min<size_t>(arrived, count);
    const size_t last = count > FOUND_HOSTS_SHOWN ? count - FOUND_HOSTS_SHOWN : 0;
    foundScroll = std::min(foundScroll, last);
    return foundScroll;
}

bool MenuScreen::scrollFound(int32_t rows) {
    const size_t first = firstFoundShown();
    if (rows < 0) {
        foundScroll = first > static_cast<size_t>(-static_cast<int64_t>(rows))
                          ? first - static_cast<size_t>(-static_cast<int64_t>(rows))
                          : 0;
    } else {
        foundScroll = first + static_cast<size_t>(rows);
    }
    return firstFoundShown() != first;
}

void MenuScreen::onNetMenuWheel(int32_t delta) {
    // A notch is 120; the wheel turned away from the player scrolls up, as lists do.
    const int32_t notches = delta / WHEEL_NOTCH;
    if (notches != 0) scrollFound(-notches);
}

void MenuScreen::openNetMenu(const std::string& settingsAddress) {
    joinField.reset(settingsAddress);
    foundScroll = 0;
    foundArrivalsSeen = lanDiscovery.arrivals;
}

int32_t MenuScreen::onNetMenuKey(uint32_t message, uintptr_t key) {
    if (message == WMSG_CHAR) {
        joinField.type(static_cast<uint32_t>(key));
        return SCREEN_NET_MENU;
    }
    switch (key) {
        case VKEY_BACK:
            joinField.erase();
            return SCREEN_NET_MENU;
        case VKEY_ESCAPE:
            joinField.undo();
            return SCREEN_NET_MENU;
        case VKEY_RETURN:
            menuPage = MENU_PAGE_ROOM;
            buttonHighlight = NO_HIGHLIGHT;
            return SCREEN_GUEST_ROOM;
        default:
            return SCREEN_NET_MENU;
    }
}

int32_t MenuScreen::onNetMenuMouse(int32_t x, int32_t y, bool click) {
    for (const MenuButton& button : NET_MENU_BUTTONS) {
        if (!inside(button.bounds, x, y)) {
            continue;
        }
        buttonHighlight = button.highlight;
        if (click && button.screen == SCREEN_TITLE) {
            menuPage = MENU_PAGE_TITLE;
        } else if (click) {
            // The room would draw this rectangle as a craft button's highlight.
            menuPage = MENU_PAGE_ROOM;
            buttonHighlight = NO_HIGHLIGHT;
        }
        return button.screen;
    }
    buttonHighlight = NO_HIGHLIGHT;
    if (!click) {
        return SCREEN_NET_MENU;
    }
    if (lanDiscovery.found.size() > FOUND_HOSTS_SHOWN && inside(SCROLL_UP, x, y)) {
        scrollFound(-1);
        return SCREEN_NET_MENU;
    }
    if (lanDiscovery.found.size() > FOUND_HOSTS_SHOWN && inside(SCROLL_DOWN, x, y)) {
        scrollFound(1);
        return SCREEN_NET_MENU;
    }
    const size_t first = firstFoundShown();
    for (size_t i = 0; i < FOUND_HOSTS_SHOWN && first + i < lanDiscovery.found.size(); ++i) {
        if (inside(foundHostBounds(i), x, y)) {
            // A found host is joined with its click; the field shows what is joined.
            const FoundHost& host = lanDiscovery.found[first + i];
            joinField.fill(joinText(dottedAddress(host.address), host.port));
            menuPage = MENU_PAGE_ROOM;
            return SCREEN_GUEST_ROOM;
        }
    }
    return SCREEN_NET_MENU;
}

void MenuScreen::openMeeting(const std::vector<std::string>& hostingOn) {
    hostingLines = hostingOn;
    meetingNote.clear();
    rivalSeen = race.rivalFlyer().isConnected();
    rivalReadySeen = false;
}

void MenuScreen::followMeeting(bool rivalConnected, bool rivalReady) {
    if (rivalConnected != rivalSeen) {
        meetingNote = rivalConnected          ? ""
                      : roomKind == ROOM_HOST ? "The guest left"
                                              : "The host left";
        if (rivalConnected) netHost.closedNotice.clear();
    } else if (rivalConnected && rivalReady != rivalReadySeen) {
        meetingNote.clear();
    }
    rivalSeen = rivalConnected;
    rivalReadySeen = rivalConnected && rivalReady;
}

void MenuScreen::drawMeetingPanel() {
    if (roomBackground.empty()) {
        return;
    }
    boxOnto(MEETING_PANEL.left, MEETING_PANEL.top, MEETING_PANEL.right, MEETING_PANEL.bottom,
            PANEL_EDGE, 2, PANEL_FILL);
    // What does not fit the panel is left out rather than drawn over the room below it. The
    // lines go straight to their steps: a frame of an idle room allocates nothing for them.
    const int32_t lastY = MEETING_PANEL.bottom - 6 - LINE_HEIGHT;
    int32_t y = MEETING_PANEL.top + 10;
    int32_t lines = 0;
    auto line = [&](const char* text, Colour colour) {
        ++lines;
        if (y > lastY) return;
        textOnto(MEETING_PANEL.left + 10, y, text, colour, false, 0);
        y += LINE_HEIGHT;
    };
    auto wrapped = [&](const std::string& text, Colour colour) {
        for (const std::string& each : wrapWords(text, MEETING_LINE_CHARS)) {
            line(each.c_str(), colour);
        }
    };
    const std::string* news = &meetingNote;
    Flyer& rival = race.rivalFlyer();
    if (roomKind == ROOM_HOST) {
        line("Hosting on", TEXT_LIGHT);
        for (const std::string& each : hostingLines) line(each.c_str(), TEXT_LIGHT);
        line("", TEXT_LIGHT);
        line(!rival.isConnected() ? "Waiting for a guest"
             : rival.isReady()    ? "Guest is ready"
                                  : "Guest joined",
             TEXT_LIGHT);
    } else {
        switch (netGuest.joinState) {
            case JoinState::Connecting:
                wrapped(netGuest.joinStatus, TEXT_LIGHT);
                break;
            case JoinState::Failed:
                news = &netGuest.joinStatus;
                break;
            case JoinState::Connected:
                line("Joined", TEXT_LIGHT);
                wrapped(netGuest.joinTarget, TEXT_LIGHT);
                if (ownReady && rival.isConnected()) {
                    line("", TEXT_LIGHT);
                    wrapped("Waiting for the host to start", TEXT_LIGHT);
                }
                if (!netGuest.saveNotice.empty()) {
                    line("", TEXT_LIGHT);
                    wrapped(netGuest.saveNotice, TEXT_LIGHT);
                }
                break;
            case JoinState::Idle:
                break;
        }
    }
    if (!news->empty()) {
        y += lines == 0 ? 0 : LINE_HEIGHT / 2;
        wrapped(*news, TEXT_NEWS);
    }
    // The host's connection-ended notice stays until the next meeting event.
    if (roomKind == ROOM_HOST && !netHost.closedNotice.empty()) {
        textOnto(NOTICE_X, netHost.closedNoticeY, netHost.closedNotice.c_str(), NOTICE_TEXT, true,
                 NOTICE_BACKGROUND);
    }
}

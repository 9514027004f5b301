#include "screens/JoinField.h"

void JoinField::reset(const std::string& value) {
    text = value.substr(0, JOIN_TEXT_CHARS);
    saved = text;
}

bool JoinField::type(uint32_t code) {
    if (!isJoinTextCharacter(code) || text.size() >= JOIN_TEXT_CHARS) {
        return false;
    }
    // One port separator: a second ':' would make the text no address at all.
    if (code == ':' && text.find(':') != std::string::npos) {
        return false;
    }
    text += static_cast<char>(code);
    return true;
}

void JoinField::erase() {
    if (!text.empty()) {
        text.pop_back();
    }
}

void JoinField::undo() { text = saved; }

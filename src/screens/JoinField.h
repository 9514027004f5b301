#pragma once
#include <cstdint>
#include <string>

#include "net/JoinAddress.h"

// The network menu's address field: what Join will join, edited with the keyboard. Escape
// brings back the text the field had before the edit.
class JoinField {
public:
    // Shows the text and takes it as the one Escape goes back to.
    void reset(const std::string& text);
    // A typed character; false when the field does not take it.
    bool type(uint32_t code);
    // Replaces the text as an edit would (a found host chosen); Escape still undoes it.
    void fill(const std::string& value) { text = value.substr(0, JOIN_TEXT_CHARS); }
    void erase();
    void undo();
    // The text is joined: the next edit's Escape comes back to it.
    void commit() { saved = text; }
    const std::string& value() const { return text; }
    bool edited() const { return text != saved; }

private:
    std::string text;
    std::string saved;
};

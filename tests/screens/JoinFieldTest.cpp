/*
 * Checks the editable address field and the parsing of its text without a window or network. The
 * editing tests feed a field characters one by one and read its value back, covering what undo
 * returns to and what the field refuses or cuts off. The parsing test runs a table of texts
 * through one loop, comparing kind, host, port and refusal, then checks a default port given as
 * text and the joining of host and port.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/JoinField.h"

namespace {

void typeText(JoinField& field, const std::string& text) {
    // The cast keeps a char above 127 from turning negative where char is signed. The result of
    // type is dropped, so refused characters simply go missing from the text.
    for (char c : text) field.type(static_cast<unsigned char>(c));
}

TEST(JoinFieldEditing, TypingBackspaceAndEscape) {
    JoinField field;
    field.reset("127.0.0.1:9999");
    for (int i = 0; i < 4; ++i) field.erase();
    typeText(field, "7777");
    EXPECT_EQ(field.value(), "127.0.0.1:7777");
    EXPECT_TRUE(field.edited());
    field.undo();
    EXPECT_EQ(field.value(), "127.0.0.1:9999") << "Escape brings the text before the edit back";
    // The text has 14 characters, so the last 16 calls also check that erasing an empty field does
    // nothing.
    for (int i = 0; i < 30; ++i) field.erase();
    EXPECT_EQ(field.value(), "");
    typeText(field, "Kitchen-PC:7777");
    EXPECT_EQ(field.value(), "Kitchen-PC:7777");
    field.commit();
    field.erase();
    field.undo();
    EXPECT_EQ(field.value(), "Kitchen-PC:7777") << "a joined text is what Escape comes back to";
}

TEST(JoinFieldEditing, RefusesWhatNoAddressHolds) {
    JoinField field;
    field.reset("");
    for (char c : std::string(" /@_;,\t")) EXPECT_FALSE(field.type(static_cast<unsigned char>(c)));
    EXPECT_FALSE(field.type(0x00E9));  // a letter outside ASCII
    typeText(field, "10.0.0.1:77:77");
    EXPECT_EQ(field.value(), "10.0.0.1:7777") << "one port separator";
    field.reset("");
    typeText(field, std::string(300, 'a'));
    EXPECT_EQ(field.value().size(), JOIN_TEXT_CHARS) << "a name of 253 and a port";
    field.reset(std::string(300, 'b'));
    EXPECT_EQ(field.value().size(), JOIN_TEXT_CHARS);
}

struct ParseCase {
    const char* text;
    JoinHostKind kind;
    const char* host;
    uint32_t address;
    // The default 9999 when the text has no port, 0 when its port is refused.
    uint16_t port;
    const char* refusal;
};

TEST(JoinText, AddressesNamesAndPorts) {
    // The refused ports include one of twenty digits, too large even for 64 bits, so the parser
    // must not let the number wrap into range.
    const ParseCase cases[] = {
        {"192.168.1.20:7777", JoinHostKind::Address, "192.168.1.20", 0xC0A80114, 7777, ""},
        {"192.168.1.20", JoinHostKind::Address, "192.168.1.20", 0xC0A80114, 9999, ""},
        {" 10.0.0.5:80 ", JoinHostKind::Address, "10.0.0.5", 0x0A000005, 80, ""},
        {"10.0.0.5:00080", JoinHostKind::Address, "10.0.0.5", 0x0A000005, 80, ""},
        {"1.2.3.4:65535", JoinHostKind::Address, "1.2.3.4", 0x01020304, 65535, ""},
        {"1.2.3.4:1", JoinHostKind::Address, "1.2.3.4", 0x01020304, 1, ""},
        {"kitchen-pc", JoinHostKind::Name, "kitchen-pc", 0, 9999, ""},
        {"kitchen-pc:7777", JoinHostKind::Name, "kitchen-pc", 0, 7777, ""},
        {"3com.lan", JoinHostKind::Name, "3com.lan", 0, 9999, ""},
        {"much-too-long-name", JoinHostKind::Name, "much-too-long-name", 0, 9999, ""},
        {"192.168.1.x", JoinHostKind::Invalid, "192.168.1.x", 0, 9999,
         "Not an address: 192.168.1.x"},
        {"192.168.1", JoinHostKind::Invalid, "192.168.1", 0, 9999, "Not an address: 192.168.1"},
        {"1.2.3.256", JoinHostKind::Invalid, "1.2.3.256", 0, 9999, "Not an address: 1.2.3.256"},
        {"1.2.3.4:0", JoinHostKind::Invalid, "1.2.3.4", 0, 0, "Not a port: 0"},
        {"1.2.3.4:65536", JoinHostKind::Invalid, "1.2.3.4", 0, 0, "Not a port: 65536"},
        {"1.2.3.4:99999999999999999999", JoinHostKind::Invalid, "1.2.3.4", 0, 0,
         "Not a port: 99999999999999999999"},
        {"1.2.3.4:-1", JoinHostKind::Invalid, "1.2.3.4", 0, 0, "Not a port: -1"},
        {"1.2.3.4:", JoinHostKind::Invalid, "1.2.3.4", 0, 0, "Not a port: "},
        {":7777", JoinHostKind::Invalid, "", 0, 7777, "Not an address: "},
        {"-bad-", JoinHostKind::Invalid, "-bad-", 0, 9999, "Not an address: -bad-"},
        {"a..b", JoinHostKind::Invalid, "a..b", 0, 9999, "Not an address: a..b"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const JoinTarget t = parseJoinText(c.text, 9999);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.refusal, c.refusal);
        if (c.kind == JoinHostKind::Address) {
            EXPECT_EQ(t.address, c.address);
        }
        EXPECT_EQ(t.port, c.port);
    }
    // A port from the settings file is taken as it was written.
    EXPECT_EQ(parseJoinText("10.0.0.1", "70000").refusal, "Not a port: 70000");
    // Spaces around a default port are dropped, as they are around the typed text.
    EXPECT_EQ(parseJoinText("10.0.0.1", " 7777 ").port, 7777);
    EXPECT_EQ(joinText("10.0.0.5", 7777), "10.0.0.5:7777");
}

}  // namespace

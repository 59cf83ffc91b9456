// SPDX-License-Identifier: GPL-2.0-or-later
// The input decoder, driven by tables of byte strings.
#include "hosts/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::InputDecoder;
using terminal::InputEvent;

std::string describe_all(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& event : events) out += (out.empty() ? "" : ", ") + terminal::describe(event);
    return out;
}

// The bytes in reads that end at the given offsets, all at one moment,
// then long enough for every timeout.
std::string decode_split(const std::string& bytes, const std::vector<size_t>& ends, bool expect_cursor_report = false) {
    InputDecoder decoder;
    if (expect_cursor_report) decoder.expect_cursor_report();
    std::vector<InputEvent> events;
    size_t start = 0;
    for (size_t end : ends) {
        decoder.feed(std::string_view(bytes).substr(start, end - start), 1000, events);
        start = end;
    }
    decoder.feed(std::string_view(bytes).substr(start), 1000, events);
    decoder.expire(2000, events);
    return describe_all(events);
}

std::string decode(const std::string& bytes, bool expect_cursor_report = false) {
    return decode_split(bytes, {}, expect_cursor_report);
}

struct Case {
    std::string bytes;
    std::string events;
};

// Every case in one read, and - since where reads split the bytes must
// change nothing - cut in two at every offset and byte by byte.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string shown = testing::PrintToString(c.bytes.size() > 80 ? c.bytes.substr(0, 80) + "..." : c.bytes);
        EXPECT_EQ(decode(c.bytes), c.events) << "bytes: " << shown;
        size_t stride = c.bytes.size() > 600 ? 7 : 1;
        for (size_t cut = 1; cut < c.bytes.size(); cut += stride)
            ASSERT_EQ(decode_split(c.bytes, {cut}), c.events) << "cut at " << cut << ", bytes: " << shown;
        std::vector<size_t> every_byte;
        for (size_t end = 1; end < c.bytes.size(); ++end) every_byte.push_back(end);
        ASSERT_EQ(decode_split(c.bytes, every_byte), c.events) << "byte by byte, bytes: " << shown;
    }
}

TEST(InputDecoder, LegacyKeys) {
    check({
        {"\x1b[A", "press Up"},
        {"\x1b[B", "press Down"},
        {"\x1b[C", "press Right"},
        {"\x1b[D", "press Left"},
        {"\x1bOA", "press Up"},
        {"\x1bOB", "press Down"},
        {"\x1b[H", "press Home"},
        {"\x1b[F", "press End"},
        {"\x1bOH", "press Home"},
        {"\x1b[1~", "press Home"},
        {"\x1b[4~", "press End"},
        {"\x1b[7~", "press Home"},
        {"\x1b[8~", "press End"},
        {"\x1b[2~", "press Insert"},
        {"\x1b[3~", "press Delete"},
        {"\x1b[5~", "press PgUp"},
        {"\x1b[6~", "press PgDn"},
        {"\x1bOP", "press F1"},
        {"\x1bOQ", "press F2"},
        {"\x1bOR", "press F3"},
        {"\x1bOS", "press F4"},
        {"\x1b[11~", "press F1"},
        {"\x1b[[A", "press F1"},
        {"\x1b[[E", "press F5"},
        {"\x1b[15~", "press F5"},
        {"\x1b[17~", "press F6"},
        {"\x1b[18~", "press F7"},
        {"\x1b[19~", "press F8"},
        {"\x1b[20~", "press F9"},
        {"\x1b[21~", "press F10"},
        {"\x1b[23~", "press F11"},
        {"\x1b[24~", "press F12"},
        {"\x1b[1;2A", "press Up shift"},
        {"\x1b[1;5B", "press Down ctrl"},
        {"\x1b[5;3~", "press PgUp alt"},
        {"\x1b[1;7P", "press F1 ctrl alt"},
        {"\x1bO5Q", "press F2 ctrl"},
        {"\x1b[Z", "press Tab shift"},
        {"\r", "press Enter"},
        {"\x7f", "press Backspace"},
        {"\b", "press Backspace"},
        {"\t", "press Tab"},
        {"r", "press R"},
        {"R", "press R shift"},
        {"1", "press 1"},
        {"!", "press 1 shift"},
        {" ", "press Space"},
        {"\x03", "press C ctrl"},
        {"\x1a", "press Z ctrl"},
        {"\n", "press J ctrl"},
        {"\x1br", "press R alt"},
        {"\x1bY", "press Y shift alt"},
        {"\x1b\r", "press Enter alt"},
        {"yN", "press Y, press N shift"},
        {"\xc3\xa9", ""},  // é: no key of the US layout types it
    });
    EXPECT_EQ(decode(std::string("\x00", 1)), "press Space ctrl");
}

TEST(InputDecoder, KittyReportsWithEventTypesAndModifiers) {
    check({
        {"\x1b[114u", "press R"},
        {"\x1b[114;1:1u", "press R"},
        {"\x1b[114;1:2u", "repeat R"},
        {"\x1b[114;1:3u", "release R"},
        {"\x1b[114;2u", "press R shift"},
        {"\x1b[114;5:3u", "release R ctrl"},
        {"\x1b[114;3:2u", "repeat R alt"},
        {"\x1b[49;2u", "press 1 shift"},
        {"\x1b[1;1:3A", "release Up"},
        {"\x1b[1;2:2B", "repeat Down shift"},
        {"\x1b[6;1:3~", "release PgDn"},
        {"\x1b[27u", "press Esc"},
        {"\x1b[27;1:3u", "release Esc"},
        {"\x1b[13u", "press Enter"},
        {"\x1b[9u", "press Tab"},
        {"\x1b[127u", "press Backspace"},
        {"\x1b[57441u", "press LeftShift"},
        {"\x1b[57441;2:3u", "release LeftShift shift"},
        {"\x1b[57442;5u", "press LeftCtrl ctrl"},
        {"\x1b[57447u", "press RightShift"},
        {"\x1b[57419u", "press Up"},
        {"\x1b[57422;1:3u", "release PgDn"},
        // Keypad digits are the keypad's keys, Num Lock (128) on or off: their
        // scan codes are the arrows' and PgUp's.
        {"\x1b[57407u", "press KP8"},
        {"\x1b[57407;129u", "press KP8"},
        {"\x1b[57401;129:3u", "release KP2"},
        {"\x1b[57402;129u", "press KP3"},
        {"\x1b[57408;129u", "press KP9"},
        {"\x1b[57409u", "press KP."},
        {"\x1b[57413u", "press KP+"},
        {"\x1b[97;65u", "press A shift"},  // Caps Lock
        {"\x1b[1089::100u", "press D"},    // a Cyrillic layout: the base layout key counts
        {"\x1b[1089:1057:100;2u", "press D shift"},
        {"\x1b[57444u", ""},  // Super: no PC key
    });
}

TEST(InputDecoder, SgrAndX10Mouse) {
    check({
        {"\x1b[<0;10;5M", "mouse press 0 at 10,5"},
        {"\x1b[<0;10;5m", "mouse release 0 at 10,5"},
        {"\x1b[<2;3;4M", "mouse press 1 at 3,4"},
        {"\x1b[<1;3;4M", "mouse press 2 at 3,4"},
        {"\x1b[<2;3;4m", "mouse release 1 at 3,4"},
        {"\x1b[<16;3;3M", "mouse press 0 at 3,3"},
        {"\x1b[<32;11;5M", "mouse motion 0 at 11,5"},
        {"\x1b[<35;80;25M", "mouse motion -1 at 80,25"},
        {"\x1b[<64;1;1M", "mouse wheel up -1 at 1,1"},
        {"\x1b[<65;2;1M", "mouse wheel down -1 at 2,1"},
        {"\x1b[<66;2;1M", ""},
        {"\x1b[<128;2;1M", ""},
        {"\x1b[M !!", "mouse press 0 at 1,1"},
        {"\x1b[M#*%", "mouse release -1 at 10,5"},
    });
}

TEST(InputDecoder, AnswersToQueries) {
    check({
        {"\x1b[?62;4;22c", "device attributes 62;4;22"},
        {"\x1b[?1;2c", "device attributes 1;2"},
        {"\x1b[?15u", "kitty flags 15"},
        {"\x1b[?0u", "kitty flags 0"},
        {"\x1b_Gi=31;OK\x1b\\", "kitty graphics ok"},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", "kitty graphics error"},
        {"\x1b[?12;40R", "cursor at 40,12"},
        {"\x1b[?1000;1$y", "mode 1000 is 1"},
        {"\x1b[?1000;0$y", "mode 1000 is 0"},
        {"\x1b[?1000;2$y", "mode 1000 is 2"},
        // XTGETTCAP, names and values in hex, upper or lower case.
        {"\x1bP1+r636f6c6f7273=323536\x1b\\", "termcap colors=256"},
        {"\x1bP1+r636F6C6F7273=323536;524742=38\x1b\\", "termcap colors=256, termcap RGB=8"},
        {"\x1bP0+r524742\x1b\\", "termcap RGB unknown"},
    });
    // CSI 1;2R is Shift+F3 too: only an expected report is a cursor position.
    EXPECT_EQ(decode("\x1b[1;2R"), "press F3 shift");
    EXPECT_EQ(decode("\x1b[1;2R", true), "cursor at 2,1");
    EXPECT_EQ(decode("\x1b[12;40R\x1b[1;2R", true), "cursor at 40,12, press F3 shift");
}

TEST(InputDecoder, GarbageIsDroppedWholeNeverTyped) {
    check({
        {"\x1b[99~", ""},
        {"\x1b[5;5z", ""},
        {"\x1b[25$y", ""},
        {"\x1b[>0;95;0c", ""},
        {"\x1b[I", ""},
        {"\x1b]11;rgb:0000/0000/0000\x07", ""},
        {"\x1bP>|xterm(380)\x1b\\", ""},
        {"\x1b_Gbad\x1b", ""},
        {"\x1b[12\x01", "press A ctrl"},  // broken off by a control: the sequence goes, the key stays
        {"\x1b[12\x1b[B", "press Down"},  // broken off by a new sequence
        {"\x1bO\x7f", "press Backspace"},
        {"\xff\xfe"
         "x",
         "press X"},
        {"\xe2\x94"
         "x",
         "press X"},  // broken UTF-8
        {"\x1b[1;", ""},
        {"\x1b[<0;10", ""},
        {"\x1b_Gi=31", ""},  // never finished
    });
}

// Bytes in several reads at given moments, expiring as the host would.
std::string decode_reads(const std::vector<std::pair<uint64_t, std::string>>& reads, uint64_t end_ms) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    for (const auto& [at, bytes] : reads) {
        decoder.expire(at, events);
        decoder.feed(bytes, at, events);
    }
    decoder.expire(end_ms, events);
    return describe_all(events);
}

TEST(InputDecoder, SequencesCutAcrossReads) {
    EXPECT_EQ(decode_reads({{0, "\x1b"}, {10, "[A"}}, 1000), "press Up");
    EXPECT_EQ(decode_reads({{0, "\x1b["}, {10, "1;2"}, {20, "A"}}, 1000), "press Up shift");
    EXPECT_EQ(decode_reads({{0, "\x1b[<0;1"}, {5, "0;5M"}}, 1000), "mouse press 0 at 10,5");
    EXPECT_EQ(decode_reads({{0, "\x1b[114;1"}, {5, ":3u"}}, 1000), "release R");
    EXPECT_EQ(decode_reads({{0, "\x1b_Gi=31;O"}, {5, "K\x1b"}, {6, "\\"}}, 1000), "kitty graphics ok");
    EXPECT_EQ(decode_reads({{0, "\x1b[M"}, {5, " !"}, {6, "!"}}, 1000), "mouse press 0 at 1,1");
    // Too long to be anything: dropped without waiting for its end, and its
    // end when it comes with it.
    EXPECT_EQ(decode_reads({{0, "\x1b[" + std::string(300, '1')}, {5, "R"}, {6, "x"}}, 1000), "press X");
}

TEST(InputDecoder, OverLongSequencesGoWholeHoweverTheyAreSplit) {
    check({
        {"\x1b[" + std::string(300, '1') + "Rr", "press R"},
        {"\x1b[" + std::string(253, '1') + "Ar", "press Up, press R"},  // 256 bytes: still a sequence
        {"\x1b[" + std::string(254, '1') + "Ar", "press R"},
        {"\x1b[" + std::string(300, '1') + "\x01r", "press A ctrl, press R"},  // broken off
        {"\x1b]" + std::string(5000, 'a') + "\x07x", "press X"},
        {"\x1b_G" + std::string(5000, 'a') + ";OK\x1b\\x", "press X"},
        {"\x1bP" + std::string(5000, 'a') + "\x1bx", "press X alt"},
    });
}

TEST(InputDecoder, PastedTextIsNoTyping) {
    std::string noise;
    for (int i = 0; i < 3000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    for (size_t at; (at = noise.find("\x1b[201~")) != std::string::npos;) noise.erase(at, 1);
    check({
        {"\x1b[200~r\x1b[B\x1b\x1b[201~", ""},
        {"a\x1b[200~rr\x1b[201\x1b[201~b", "press A, press B"},
        {"\x1b[200~" + noise + "\x1b[201~r", "press R"},
        {"\x1b[201~r", "press R"},  // an end without a start is no key
        // The terminal's answer to a frame's query, in the paste or even in
        // its end mark, is the terminal's, and the paste still ends there.
        {"\x1b[200~ab\x1b[20\x1b[?62;22c1~r", "device attributes 62;22, press R"},
        {"\x1b[200~a\x1b[?1;2cb\x1b[201~r", "device attributes 1;2, press R"},
        {"\x1b[200~\x1b[\x1b[201~r", "press R"},
        // Only the exact start mark starts a paste.
        {"\x1b[200;5~r", "press R"},
        {"\x1b[2!00~r", "press R"},
        {"\x1b[?200~r", "press R"},
    });
    // A paste waits for its end however long it takes.
    EXPECT_EQ(decode_reads({{0, "\x1b[200~r"}, {5000, "\x1b"}, {9000, "[201~d"}}, 20000), "press D");
    // A paste whose end went to another program is over when the terminal
    // comes back.
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.feed("\x1b[200~half a paste", 0, events);
    decoder.forget_unfinished();
    decoder.feed("r", 100, events);
    EXPECT_EQ(describe_all(events), "press R");
}

TEST(InputDecoder, WhereEscapeIsHeldBackEscapeAndAKeyAreTwoKeys) {
    InputDecoder decoder;
    decoder.set_escape_prefix_is_alt(false);
    std::vector<InputEvent> events;
    decoder.feed("\x1by\x1br\x1b\x1b[B", 0, events);
    EXPECT_EQ(describe_all(events), "press Esc, press Y, press Esc, press R, press Esc, press Down");
}

TEST(InputDecoder, LoneEscapeAfterItsTimeout) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.feed("\x1b", 100, events);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(decoder.deadline().has_value());
    EXPECT_EQ(*decoder.deadline(), 100 + InputDecoder::ESCAPE_TIMEOUT_MS);
    decoder.expire(100 + InputDecoder::ESCAPE_TIMEOUT_MS - 1, events);
    EXPECT_TRUE(events.empty());
    decoder.expire(100 + InputDecoder::ESCAPE_TIMEOUT_MS, events);
    EXPECT_EQ(describe_all(events), "press Esc");
    EXPECT_FALSE(decoder.deadline().has_value());

    // Esc pressed twice; and an unfinished sequence that times out is not
    // Esc and leaves no characters behind.
    EXPECT_EQ(decode_reads({{0, "\x1b\x1b"}}, 1000), "press Esc, press Esc");
    EXPECT_EQ(decode_reads({{0, "\x1b[1;"}, {200, "A"}}, 1000), "press A shift");
    EXPECT_EQ(decode_reads({{0, "\x1b"}, {200, "[A"}}, 1000), "press Esc, press [, press A shift");
}

}  // namespace

/*
 * Checks that a recorded best run survives being turned into bytes and back, and that the decoder
 * turns down bytes that are damaged, belong to another course or hold impossible values. The tests
 * start from one valid sample run, encode it, change either the run before encoding or the bytes
 * after it, and then decode. The decoder is given the map and course checksum it should expect, so
 * a file can be well formed and still be refused. The last two tests work on disk: one replaces a
 * saved file and reads it back, the other checks what the course checksum depends on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RaceFixtures.h"
#include "RunRecords.h"
#include "protocol/Protocol.h"
#include "race/BestRun.h"

namespace {

constexpr int32_t MAP = 2;
constexpr uint32_t COURSE_SUM = 0xC0FFEEu;

RunRecord message(int32_t frame, uint32_t kind, FieldValues values) {
    return racetest::runMessage(frame, kind, values);
}

// The records are in frame order and the last one, at 5830, lies just inside the 5831 frames of
// the run. Later tests reach into this list by index (1 is the lift, 2 the second position) and
// rely on there being seven records, so adding or moving one means changing them too.
BestRun sampleRun() {
    BestRun run;
    run.map = MAP;
    run.courseChecksum = COURSE_SUM;
    run.craft = 2;
    run.frames = 5831;
    run.records = {message(0, MSG_POSITION, {0, 0}),     message(3, MSG_LIFT, {1, 0}),
                   message(10, MSG_POSITION, {50, 129}), message(12, MSG_BOOST, {1, 0}),
                   message(40, MSG_CRASH, {1, 0}),       message(41, MSG_ITEM, {4, 1}),
                   message(5830, MSG_OUT, {1, 0})};
    return run;
}

// The default map and checksum are those of sampleRun(), so with the defaults a refusal comes from
// the bytes and not from the course.
bool decode(const std::vector<uint8_t>& bytes, BestRun& run, std::string& why, int32_t map = MAP,
            uint32_t sum = COURSE_SUM) {
    return decodeBestRun(bytes.data(), bytes.size(), map, sum, run, why);
}

// Puts a 32-bit field back at `at` and the file's own checksum after it, as a file written by
// some other program with that value would be.
std::vector<uint8_t> withField(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    // The field is written lowest byte first: 5832 is 0x16C8 and goes in as C8 16 00 00. The sum
    // then covers everything but the last four bytes, which hold the sum itself, so it has to be
    // worked out after the field is changed.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    const uint32_t sum = checksumBytes(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
    return bytes;
}

TEST(BestRunFile, RoundTripKeepsEveryField) {
    const BestRun run = sampleRun();
    const std::vector<uint8_t> bytes = encodeBestRun(run);
    BestRun read;
    std::string why;
    ASSERT_TRUE(decode(bytes, read, why)) << why;
    EXPECT_EQ(read.map, MAP);
    EXPECT_EQ(read.courseChecksum, COURSE_SUM);
    EXPECT_EQ(read.craft, 2);
    EXPECT_EQ(read.frames, 5831);
    ASSERT_EQ(read.records.size(), run.records.size());
    for (size_t i = 0; i < run.records.size(); ++i) {
        EXPECT_EQ(read.records[i].frame, run.records[i].frame);
        // The sizes must agree before memcmp runs, since it reads that many bytes from both
        // records.
        ASSERT_EQ(read.records[i].size, run.records[i].size);
        EXPECT_EQ(0, std::memcmp(read.records[i].bytes.data(), run.records[i].bytes.data(),
                                 run.records[i].size));
    }
    // The messages are the wire's: the guest-bound position of x 50, height 129.
    const std::vector<uint8_t> position = {13, 0, 8, 0, 50, 0, 0, 0, 129, 0, 0, 0};
    // Only the first `size` bytes of the record's buffer belong to the message. Here they are the
    // code 13, the payload length 8, then 50 and 129 as four bytes each, lowest byte first: 12
    // bytes in all.
    EXPECT_EQ(std::vector<uint8_t>(read.records[2].bytes.begin(),
                                   read.records[2].bytes.begin() + read.records[2].size),
              position);
}

TEST(BestRunFile, EveryTruncationAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> bytes = encodeBestRun(sampleRun());
    for (size_t size = 0; size < bytes.size(); ++size) {
        BestRun read;
        std::string why;
        // The buffer stays whole and only the stated size shrinks, starting from 0, so the decoder
        // has to go by the size it is given. Each refusal must also leave a reason in `why`.
        EXPECT_FALSE(decodeBestRun(bytes.data(), size, MAP, COURSE_SUM, read, why)) << size;
        EXPECT_FALSE(why.empty());
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> damaged = bytes;
        // Exclusive-or with a non-zero value changes the byte whatever it held. The checksum is
        // not renewed here, and when `at` is in the last four bytes it is the stored checksum that
        // gets damaged.
        damaged[at] ^= 0x20;
        BestRun read;
        std::string why;
        EXPECT_FALSE(decode(damaged, read, why)) << "byte " << at;
    }
    std::vector<uint8_t> longer = bytes;
    // One byte too many is refused as well, so the length has to match exactly.
    longer.push_back(0);
    BestRun read;
    std::string why;
    EXPECT_FALSE(decode(longer, read, why));
}

TEST(BestRunFile, OtherVersionOtherCourseOtherMapAreRefused) {
    const std::vector<uint8_t> bytes = encodeBestRun(sampleRun());
    BestRun read;
    std::string why;
    // withField() renews the checksum, so the decoder gets as far as the version. The text of
    // `why` is checked to show that the version was the reason.
    EXPECT_FALSE(decode(withField(bytes, 4, BEST_RUN_VERSION + 1), read, why));
    EXPECT_NE(why.find("version"), std::string::npos) << why;
    EXPECT_FALSE(decode(bytes, read, why, MAP, COURSE_SUM + 1));
    EXPECT_NE(why.find("another version of the course"), std::string::npos) << why;
    // The bytes are intact and name map 2, but the caller asks for map 3.
    EXPECT_FALSE(decode(bytes, read, why, 3, COURSE_SUM));
}

TEST(BestRunFile, FieldsOutOfRangeAreRefused) {
    const std::vector<uint8_t> bytes = encodeBestRun(sampleRun());
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Head: magic 0, version 4, map 8, checksum 12, craft 16, frames 20, count 24; the first
    // record's frame at 28.
    const Case cases[] = {
        {"craft -1", 16, 0xFFFFFFFFu},
        {"craft 3", 16, 3},
        {"no time", 20, 0},
        {"negative time", 20, 0x80000000u},
        {"time past an hour", 20, BEST_RUN_MAX_FRAMES + 1},
        {"more records than held", 24, 8},
        {"fewer records than held", 24, 6},
        {"a huge count", 24, 0xFFFFFFFFu},
        {"a negative frame", 28, 0xFFFFFFFFu},
    };
    // The sample holds seven records, so counts of 8 and 6 miss by one on either side. Each
    // altered file carries a matching checksum, which leaves the field itself as the thing to
    // refuse.
    for (const Case& c : cases) {
        BestRun read;
        std::string why;
        EXPECT_FALSE(decode(withField(bytes, c.at, c.value), read, why)) << c.what;
    }

    // Records that no racing flyer sends, or with their fields out of range.
    const std::vector<std::pair<const char*, RunRecord>> records = {
        {"a frame after the time", message(5832, MSG_LIFT, {1, 0})},
        {"the start handshake", message(5, MSG_START, {0, 0})},
        {"you are out", message(5, MSG_YOU_OUT, {1, 0})},
        {"a map", message(5, MSG_MAP, {3, 0})},
        {"a lift of 2", message(5, MSG_LIFT, {2, 0})},
        {"item kind 5", message(5, MSG_ITEM, {5, 1})},
        {"item kind -1", message(5, MSG_ITEM, {-1, 1})},
        {"an out of 0", message(5, MSG_OUT, {0, 0})},
        {"a position past the course", message(5, MSG_POSITION, {COURSE_LENGTH + 1, 10})},
        {"a position above the window", message(5, MSG_POSITION, {10, -1})},
    };
    for (const auto& [what, record] : records) {
        BestRun run = sampleRun();
        run.records.insert(run.records.begin() + 4, record);
        // This applies to the record at frame 5832 alone. Moving the last record from 5830 to 5832
        // keeps the frames from running backwards after it, while both now lie past the run's 5831
        // frames.
        if (record.frame > 40) run.records.back().frame = record.frame;
        BestRun read;
        std::string why;
        EXPECT_FALSE(decode(encodeBestRun(run), read, why)) << what;
    }
    // The guest's codes are not the run's either, nor a short payload.
    BestRun run = sampleRun();
    const RunRecord guest = racetest::runMessage(5, MSG_LIFT, {1, 0}, NetSide::Guest);
    run.records.insert(run.records.begin() + 1, guest);
    BestRun read;
    std::string why;
    EXPECT_FALSE(decode(encodeBestRun(run), read, why));
    run = sampleRun();
    // Byte 2 is the low byte of the payload length. Setting it to 0 and the size to the 4 header
    // bytes makes the two agree, so the record is consistent in itself and wrong only for a lift.
    run.records[1].bytes[2] = 0;  // a lift with no payload byte
    run.records[1].size = 4;
    EXPECT_FALSE(decode(encodeBestRun(run), read, why));
}

TEST(BestRunFile, WritingReplacesTheOldFileWithNothingLeftBeside) {
    racetest::TempFolder folder;
    const std::string path = "best.run";
    const std::vector<uint8_t> first = encodeBestRun(sampleRun());
    BestRun shorter = sampleRun();
    // The second file is made shorter than the first, so any bytes left over from the old one
    // would show up as a tail in the comparison.
    shorter.records.resize(2);
    const std::vector<uint8_t> second = encodeBestRun(shorter);
    ASSERT_TRUE(writeFileReplacing(path, first));
    ASSERT_TRUE(writeFileReplacing(path, second));
    std::vector<uint8_t> read;
    ASSERT_TRUE(readFileBytes(path, read, BEST_RUN_MAX_FILE_BYTES));
    EXPECT_EQ(read, second);
    EXPECT_FALSE(std::filesystem::exists("best.run.tmp"));
    // With the folder missing, both the write and the read must report failure through their
    // result.
    EXPECT_FALSE(writeFileReplacing("no-such-folder/best.run", first));
    EXPECT_FALSE(readFileBytes("no-such-folder/best.run", read, BEST_RUN_MAX_FILE_BYTES));
}

TEST(BestRunFile, TheCourseChecksumFollowsTheMapFileAndTheTileSheet) {
    racetest::TempFolder folder;
    folder.writeCourse(MAP, "1 2 3\n");
    std::filesystem::create_directories("image");
    // No tile sheet has been written yet, so this also shows that a checksum is obtained without
    // one.
    const uint32_t plain = courseChecksum(MAP);
    folder.writeCourse(MAP, "1 2 4\n");
    const uint32_t edited = courseChecksum(MAP);
    EXPECT_NE(plain, edited);
    {
        // The inner block closes the stream, and so flushes it, before the checksum is taken
        // again. u8path is needed because the name is not plain ASCII.
        std::ofstream sheet(std::filesystem::u8path("image/맵칩2.bmp"), std::ios::binary);
        sheet << "BM tiles";
    }
    EXPECT_NE(courseChecksum(MAP), edited);
    EXPECT_EQ(courseChecksum(MAP), courseChecksum(MAP));
    // Map 3 has no course file in this test, and its checksum must still differ from that of map
    // 2.
    EXPECT_NE(courseChecksum(3), courseChecksum(MAP));
}

}  // namespace

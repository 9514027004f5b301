/*
 * Tests the reading of course files into the grid and the painting of that grid onto the long
 * course surface. The reading tests write a small text as the course of a test map, load it, and
 * compare the row count, the width and the cells. The painting tests then go on to paint
 * background and tiles from synthetic pictures and check single pixels. The loader finds its file
 * through the map chosen in the menu, which is global like the race object, so both fixtures set
 * that choice before a test and put the old one back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceFixtures.h"

using racetest::TempFolder;

namespace {

constexpr int TEST_MAP = 91;

struct ReadCase {
    const char* name;
    std::string text;
    int rowCount;
    int lastColumn;
    std::vector<std::vector<int32_t>> rows;  // leading cells of each row; the rest must be 0
};

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The values run from 1 to 90 and round again, so none of them can be the 200 that ends a row. A
// second row holding just a 5 follows, to show where reading goes on after the long one.
std::string longRow(int values) {
    std::string s;
    for (int i = 0; i < values; ++i) s += std::to_string(i % 90 + 1) + " ";
    return s + "200 5 200";
}

// A 200 ends a row, and line breaks count merely as white space. If anything follows the last 200,
// even a single line break, another row is counted: "1 2 200" gives one row and "1 2 200\n" two.
// `lastColumn` is the column of the last value stored, so an empty row at the end leaves it as it
// was.
std::vector<ReadCase> readCases() {
    return {
        {"TwoRowsNoFinalBreak", "1 2 3 200 4 5 6 200", 2, 2, {{1, 2, 3}, {4, 5, 6}}},
        {"FinalBreakBeginsARow", "1 2 3 200 4 5 6 200\n", 3, 2, {{1, 2, 3}, {4, 5, 6}, {}}},
        {"OneRowNoBreak", "1 2 200", 1, 1, {{1, 2}}},
        {"OneRowFinalBreak", "1 2 200\n", 2, 1, {{1, 2}, {}}},
        {"SplitOverLines", "1\n2\n\n200 3\n 4\t200", 2, 1, {{1, 2}, {3, 4}}},
        {"OneLineTwoRows", "1 2 200 3 4 200", 2, 1, {{1, 2}, {3, 4}}},
        {"LastRowSetsWidth", "1 2 3 4 5 200 6 7 200", 2, 1, {{1, 2, 3, 4, 5}, {6, 7}}},
        {"ZeroCells", "0 3 0 200", 1, 2, {{0, 3, 0}}},
        {"LastRowWithoutEnd", "1 2 200 3 4 5", 2, 2, {{1, 2}, {3, 4, 5}}},
        // Nothing is stored for the read that finds only white space.
        {"LastRowWithoutEndThenBreak", "1 2 200 3 4 5\n", 2, 2, {{1, 2}, {3, 4, 5, 0}}},
        {"EmptyFile", "", 1, 0, {{}}},
        {"SignsAndHugeNumbers", "-3 +4 99999999999 200", 1, 2, {{-3, 4, 2147483647}}},
        // Something other than an integer ends the course where it stands.
        {"GarbageEndsTheCourse", "1 2 200 3 x 4 200 5 200", 2, 0, {{1, 2}, {3}}},
        {"GarbageAtTheStart", "abc 1 2 200", 1, 0, {{}}},
        {"SignWithoutDigits", "7 200 - 8 200", 2, 0, {{7}, {}}},
        {"NumberGluedToGarbage", "12abc 200", 1, 0, {{12}}},
    };
}

class CourseReading : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override {
        savedMap = menuScreen.chosenMap();
        menuScreen.setChosenMap(TEST_MAP);
    }
    void TearDown() override { menuScreen.setChosenMap(savedMap); }

    // The whole grid is compared, not just the rows given, so cells left from an earlier load are
    // found too.
    void expectGrid(const std::vector<std::vector<int32_t>>& rows) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            for (int c = 0; c < GRID_COLUMNS; ++c) {
                int32_t expected = 0;
                if (r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size())) {
                    expected = rows[r][c];
                }
                ASSERT_EQ(race.grid[r][c], expected) << "cell " << r << "," << c;
            }
        }
    }

    TempFolder folder;
    int32_t savedMap = 2;
};

TEST_P(CourseReading, GridRowsAndWidth) {
    const ReadCase& c = GetParam();
    folder.writeCourse(TEST_MAP, c.text);
    race.grid[5][5] = 77;  // left over from an earlier map
    race.loadCourse();
    EXPECT_EQ(race.rowCount, c.rowCount);
    EXPECT_EQ(race.lastColumn, c.lastColumn);
    expectGrid(c.rows);
}

INSTANTIATE_TEST_SUITE_P(race, CourseReading, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             // The case name becomes part of the test name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(info.param.name);
                         });

// Old values are put in first to show that they are cleared. A missing file gives 0 rows, unlike
// an empty one, which gives 1.
TEST_F(CourseReading, MissingFileGivesAnEmptyCourse) {
    race.grid[0][0] = 9;
    race.rowCount = 4;
    race.lastColumn = 8;
    race.loadCourse();
    EXPECT_EQ(race.rowCount, 0);
    EXPECT_EQ(race.lastColumn, 0);
    EXPECT_EQ(race.grid[0][0], 0);
}

TEST_F(CourseReading, SmallerMapDoesNotShowTheLargerOne) {
    folder.writeCourse(TEST_MAP, "1 2 3 4 200 5 6 7 8 200 9 9 9 9 200");
    race.loadCourse();
    ASSERT_EQ(race.rowCount, 3);
    folder.writeCourse(TEST_MAP, "1 200 2 200");
    race.loadCourse();
    EXPECT_EQ(race.rowCount, 2);
    EXPECT_EQ(race.lastColumn, 0);
    expectGrid({{1}, {2}});
}

TEST_F(CourseReading, RowsBeyondTheGridAreIgnored) {
    std::string text;
    // Each row holds its own number twice, so a row stored in the wrong place would be noticed.
    // The rows past the end of the grid must neither wrap round nor overwrite earlier ones.
    for (int r = 0; r < 25; ++r)
        text += std::to_string(r + 1) + " " + std::to_string(r + 1) + " 200\n";
    folder.writeCourse(TEST_MAP, text);
    race.loadCourse();
    EXPECT_EQ(race.rowCount, GRID_ROWS);
    EXPECT_EQ(race.lastColumn, 1);
    for (int r = 0; r < GRID_ROWS; ++r) {
        EXPECT_EQ(race.grid[r][0], r + 1);
        EXPECT_EQ(race.grid[r][1], r + 1);
    }
}

TEST_F(CourseReading, ValuesBeyondARowAreIgnored) {
    folder.writeCourse(TEST_MAP, longRow(1200));
    race.loadCourse();
    EXPECT_EQ(race.rowCount, 2);
    // The last value stored sets the width: here the one value of the second row.
    EXPECT_EQ(race.lastColumn, 0);
    // This is the value longRow() puts at that position, so the last cell holds the last value
    // that fitted and not a later one.
    EXPECT_EQ(race.grid[0][GRID_COLUMNS - 1], (GRID_COLUMNS - 1) % 90 + 1);
    EXPECT_EQ(race.grid[1][0], 5);
    EXPECT_EQ(race.grid[1][1], 0);
}

// With no 200 in the text, the surplus values have no next row to go to. They are dropped and
// leave the width at the last column.
TEST_F(CourseReading, FullRowWithoutEndKeepsItsWidth) {
    folder.writeCourse(TEST_MAP, repeated("3 ", 1500));
    race.loadCourse();
    EXPECT_EQ(race.rowCount, 1);
    EXPECT_EQ(race.lastColumn, GRID_COLUMNS - 1);
}

// Tiles are checked through the pixels of the painted course, on a synthetic sheet whose every
// cell has a colour of its own and one white pixel at (5, 5).
class TilePainting : public ::testing::Test {
protected:
    // Stays within one byte for the whole sheet: the last column gives red 200 and the last row
    // gives green 110.
    static Colour cellColour(int column, int row) {
        return rgb(20 + column * 20, 30 + row * 40, 90);
    }

    void SetUp() override {
        savedMap = menuScreen.chosenMap();
        menuScreen.setChosenMap(TEST_MAP);
        race.tileSheet.create(640, 192);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 10; ++column) {
                racetest::fill(race.tileSheet, column * 64, row * 64, 64, 64,
                               cellColour(column, row));
                racetest::put(race.tileSheet, column * 64 + 5, row * 64 + 5, TILE_KEY);
            }
        }
        race.backgroundPicture = racetest::solid(1000, 600, BACKGROUND);
    }
    void TearDown() override {
        // The race object outlives the test, so the surfaces made here are released before the
        // next one.
        race.releaseResources();
        menuScreen.setChosenMap(savedMap);
    }

    void paint(const std::string& course) {
        folder.writeCourse(TEST_MAP, course);
        race.loadCourse();
        Surface window;
        // The background has to go first, since the tiles are laid over it and it shows through
        // their transparent pixels.
        race.paintBackground(window);
        race.paintTiles(window);
    }

    Colour at(int x, int y) const { return pixelAt(race.courseSurface, x, y); }

    static constexpr Colour BACKGROUND = rgb(200, 180, 160);
    TempFolder folder;
    int32_t savedMap = 2;
};

TEST_F(TilePainting, SourceCellsAndRepeats) {
    // Columns: tile 1, an empty cell, tiles 9, 10 and 25; the last value (7) sets the width and
    // is not drawn.
    paint("1 0 9 10 25 7 200");
    struct Expect {
        int column;
        Colour colour;
    };
    // Tile n comes from sheet column (n - 1) % 10 and sheet row n / 10. The row is not taken from
    // n - 1, so tile 10 lies in the last column of row 1 and not of row 0.
    const Expect expected[] = {
        {0, cellColour(0, 0)},  // 1: (0, 0)
        {1, BACKGROUND},        // 0: nothing drawn
        {2, cellColour(8, 0)},  // 9: (512, 0)
        {3, cellColour(9, 1)},  // 10: (576, 64), sheet row 1
        {4, cellColour(4, 2)},  // 25: (256, 128)
        {5, BACKGROUND},        // past lastColumn
    };
    for (int repeat = 0; repeat < TILE_REPEATS; ++repeat) {
        const int x0 = repeat * TILE_REPEAT;
        for (const Expect& e : expected) {
            const int x = x0 + e.column * 64;
            EXPECT_EQ(at(x + 32, 32), e.colour) << "repeat " << repeat << " column " << e.column;
            // Together with the middle pixel, the first and last pixels of the cell show that the
            // tile is drawn at full size and exactly in place.
            EXPECT_EQ(at(x, 0), e.colour) << "repeat " << repeat << " column " << e.column;
            EXPECT_EQ(at(x + 63, 63), e.colour) << "repeat " << repeat << " column " << e.column;
            // The white pixel of the sheet is left transparent.
            EXPECT_EQ(at(x + 5, 5), BACKGROUND) << "repeat " << repeat << " column " << e.column;
        }
        EXPECT_EQ(at(x0 + 32, 64 + 32), BACKGROUND) << "no second row";
    }
    // The tiles are in the course only.
    EXPECT_EQ(race.backgroundAt(32, 32), BACKGROUND);
}

// The second row ends at column 1, and that column itself is not drawn. Both rows are therefore
// painted one tile wide, though the first has four values.
TEST_F(TilePainting, RowsAreDrawnToTheWidthOfTheLastRow) {
    paint("1 1 1 1 200 2 2 200");
    EXPECT_EQ(at(32, 32), cellColour(0, 0));
    EXPECT_EQ(at(64 + 32, 32), BACKGROUND);
    EXPECT_EQ(at(32, 64 + 32), cellColour(1, 0));
    EXPECT_EQ(at(64 + 32, 64 + 32), BACKGROUND);
}

TEST_F(TilePainting, TilesOutsideTheSheetDrawNothing) {
    // Tile 35 would be in sheet row 3, below the three rows there are. The two values near the
    // limits of 32 bits must not overflow into a valid cell. The closing 1 sets the width, so the
    // four before it are within the part that is drawn.
    paint("35 -4 2147483647 -2147483647 1 200");
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(at(column * 64 + 32, 32), BACKGROUND) << column;
    }
}

TEST_F(TilePainting, BackgroundIsRepeatedFortyTimes) {
    // 800 x 500 with a marked first column: 40 copies reach x 32000, and the rows below 500
    // keep the black of a new surface.
    race.backgroundPicture = racetest::solid(800, 500, BACKGROUND);
    racetest::fill(race.backgroundPicture, 0, 0, 1, 500, rgb(1, 2, 3));
    // An empty course puts no tiles over the background.
    paint("");
    for (int k = 0; k < 37; ++k) {
        EXPECT_EQ(at(k * 800, 10), rgb(1, 2, 3)) << k;
        EXPECT_EQ(race.backgroundAt(k * 800, 10), rgb(1, 2, 3)) << k;
        EXPECT_EQ(at(k * 800 + 1, 499), BACKGROUND) << k;
    }
    // This pixel belongs to the copy that starts at 37 * 800 = 29600 and is cut off by the end of
    // the course.
    EXPECT_EQ(at(29999, 499), BACKGROUND);
    EXPECT_EQ(at(100, 500), rgb(0, 0, 0));
    EXPECT_EQ(race.courseSurface.width, COURSE_LENGTH);
    EXPECT_EQ(race.courseSurface.height, COURSE_HEIGHT);
    EXPECT_EQ(race.backgroundAt(29999, 499), BACKGROUND);
    EXPECT_EQ(race.backgroundAt(100, 500), rgb(0, 0, 0));
}

TEST_F(TilePainting, MissingPicturesLeaveBlackSurfaces) {
    // With both pictures gone, painting must still run to its end and leave the surfaces black as
    // they were created.
    race.backgroundPicture.release();
    race.tileSheet.release();
    paint("1 2 3 200");
    EXPECT_EQ(at(32, 32), rgb(0, 0, 0));
    EXPECT_EQ(at(29999, 599), rgb(0, 0, 0));
}

}  // namespace

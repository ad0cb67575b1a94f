// The desktop player under a virtual display: screenshots show the camera's background, the cubes and
// the canvas text. Skipped where no X server can be started (xvfb-run missing).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first
    std::array<int, 3> At(int x, int yFromTop) const {
        const size_t i =
            (static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Picture ReadPng(const std::filesystem::path& file) {
    Picture p;
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        return p;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Picture{};
    }
    png_init_io(png, in.get());
    png_read_info(png, info);
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Picture{};
    }
    p.rgb.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    for (int y = 0; y < p.height; ++y)
        png_read_row(png, p.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width) * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return p;
}

bool HaveXvfb() {
#ifdef VANTAGE_HAS_DESKTOP
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
#else
    return false; // no window to run
#endif
}

int RunUnderXvfb(const std::string& args) {
    const std::string cmd = "xvfb-run -a -s '-screen 0 1024x1024x24' " + std::string(VANTAGE_BINARY_DIR) +
                            "/app/vantage " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The window's picture of the test fixture after three frames; none (and a failure) if the run failed.
std::optional<Picture> ShootFixture(const std::string& tag) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantage_desktop_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    const int status = RunUnderXvfb("--window --frames 3 --screenshot " + shot.string() + " --data-dir " +
                                    (dir / "data").string() + " --assets " + std::string(VANTAGE_SOURCE_DIR) +
                                    "/tests/fixtures/app");
    std::optional<Picture> picture;
    if (status == 0)
        picture = ReadPng(shot);
    else
        ADD_FAILURE() << "the window run exited with " << status;
    std::filesystem::remove_all(dir);
    return picture;
}

int Distance(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

} // namespace

TEST(Desktop, ScreenshotShowsBackgroundCubesAndText) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto shot = ShootFixture("plain");
    ASSERT_TRUE(shot);
    const Picture& p = *shot;
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    // The camera's background (#F4E9D8) in an empty corner.
    EXPECT_LE(Distance(p.At(20, 900), {0xF4, 0xE9, 0xD8}), 6);
    // A cube in the middle of the view is not the background.
    EXPECT_GT(Distance(p.At(270, 480), {0xF4, 0xE9, 0xD8}), 60);
    // The banner's text: some pixels of its middle row are much lighter than the banner itself.
    const auto banner = p.At(20, 50);
    int textPixels = 0;
    for (int x = 150; x < 390; ++x)
        textPixels += Distance(p.At(x, 50), banner) > 200 ? 1 : 0;
    EXPECT_GT(textPixels, 10) << "no text drawn in the banner";
}

// A run limited by --frames ends after its frames even when the window loses the focus (and pauses)
// on the way, screenshot included; a watchdog ends it otherwise.
TEST(Desktop, ALimitedRunEndsAfterItsFramesWhenTheWindowLosesTheFocus) {
#ifndef VANTAGE_TAKE_FOCUS
    GTEST_SKIP() << "this build has no desktop player or no X11 to take the focus with";
#else
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("vantage_focus_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    const std::string script =
        std::string(VANTAGE_BINARY_DIR) + "/app/vantage --window --quiet --frames 120 --screenshot " +
        shot.string() + " --data-dir " + (dir / "data").string() + " & game=$!; " + VANTAGE_TAKE_FOCUS +
        " Vantage || { kill $game; exit 90; }; ( sleep 60; kill $game ) & watchdog=$!; wait $game; code=$?; "
        "kill $watchdog 2>/dev/null; exit $code";
    std::ofstream(dir / "run.sh") << script << "\n";
    const std::string cmd =
        "xvfb-run -a -s '-screen 0 1024x1024x24' bash " + (dir / "run.sh").string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "90: no window to take the focus from; 143: still running after 60 s";
    EXPECT_EQ(ReadPng(shot).width, 540);
    std::filesystem::remove_all(dir);
#endif
}

// Multisampled drawing: along the slanted upper-left edge of the top cube of the fixture, the pixel
// where the background meets the cube's top face is a blend of the two on most rows (a stair-stepped
// edge has only the two colours).
TEST(Desktop, CubeEdgesAreSmoothed) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto shot = ShootFixture("edge");
    ASSERT_TRUE(shot);
    const Picture& p = *shot;
    ASSERT_EQ(p.width, 540);
    const std::array<int, 3> background{0xF4, 0xE9, 0xD8};
    int rows = 0, blended = 0;
    for (int y = 195; y < 230; ++y) {
        int x = 150;
        while (x < 268 && Distance(p.At(x, y), background) <= 6)
            ++x;
        if (x >= 268)
            continue;
        ++rows;
        const auto face = p.At(x + 4, y);
        const auto edge = p.At(x, y);
        if (Distance(edge, background) > 6 && Distance(edge, face) > 6 && Distance(face, background) > 100)
            ++blended;
    }
    EXPECT_GE(rows, 30) << "no cube edge found where the fixture's top cube should be";
    EXPECT_GE(blended, rows / 2) << blended << " of " << rows << " edge pixels are blends";
}

TEST(Desktop, ScreenshotNeedsFramesAndTheWindow) {
    EXPECT_EQ(
        std::system(
            (std::string(VANTAGE_BINARY_DIR) + "/app/vantage --screenshot x.png >/dev/null 2>&1").c_str()) >>
            8,
        2);
    EXPECT_EQ(std::system((std::string(VANTAGE_BINARY_DIR) +
                           "/app/vantage --headless --frames 2 --screenshot x.png >/dev/null 2>&1")
                              .c_str()) >>
                  8,
              2);
}

TEST(Desktop, TheShippedStartScreenShowsLevelOneAndPlayMovesTheCubes) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantage_desktop2_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto before = dir / "before.png", after = dir / "after.png";
    ASSERT_EQ(RunUnderXvfb("--window --frames 60 --screenshot " + before.string() + " --data-dir " +
                           (dir / "a").string()),
              0);
    // The bot taps the start screen and drags the content through the same input a mouse feeds.
    ASSERT_EQ(RunUnderXvfb("--window --autoplay --frames 240 --screenshot " + after.string() +
                           " --data-dir " + (dir / "b").string()),
              0);
    Picture a = ReadPng(before), b = ReadPng(after);
    ASSERT_EQ(a.width, 540);
    ASSERT_EQ(b.width, 540);
    // "Level 1" sits in the lower part of the start screen: its row has text pixels far from the
    // background just beside it.
    int textRow = -1;
    for (int y = 650; y < 850 && textRow < 0; ++y) {
        const auto bg = a.At(10, y);
        int lit = 0;
        for (int x = 150; x < 390; ++x)
            lit += Distance(a.At(x, y), bg) > 250 ? 1 : 0;
        if (lit > 8)
            textRow = y;
    }
    EXPECT_GE(textRow, 0) << "no level text on the start screen";
    // Where the cubes are, the picture changed once play began.
    int changed = 0;
    for (int y = 300; y < 650; y += 2)
        for (int x = 100; x < 500; x += 2)
            changed += Distance(a.At(x, y), b.At(x, y)) > 40 ? 1 : 0;
    EXPECT_GT(changed, 500) << "the cubes look the same before and after the drag";
    std::filesystem::remove_all(dir);
}

// The start screen's lower shade fades over a third of the screen by some 17 grey levels: drawn in steps
// (or as one fade rounded to 8 bits) its rows change by whole levels at a few places, which the eye
// reads as bands; dithered, the mean of a row changes by a small fraction of a level from one row to
// the next.
TEST(Desktop, TheShadesFadeWithoutBands) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantage_desktop5_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto shot = dir / "start.png";
    ASSERT_EQ(RunUnderXvfb("--window --frames 30 --screenshot " + shot.string() + " --data-dir " +
                           (dir / "data").string()),
              0);
    const Picture p = ReadPng(shot);
    // A strip along the left edge, below the title and beside the level text.
    auto rowMean = [&](int y) {
        double sum = 0;
        for (int x = 4; x < 34; ++x)
            for (int c : p.At(x, y))
                sum += c;
        return sum / (30 * 3);
    };
    double worstStep = 0;
    const int top = p.height * 62 / 100;
    for (int y = top; y + 1 < p.height; ++y)
        worstStep = std::max(worstStep, std::abs(rowMean(y + 1) - rowMean(y)));
    EXPECT_GT(rowMean(top) - rowMean(p.height - 1), 10) << "the shade darkens towards the bottom";
    EXPECT_LT(worstStep, 0.5) << "a visible step between two rows";
    std::filesystem::remove_all(dir);
}

// In landscape the level's backdrop reaches both side edges (no dark bars beside a backdrop sized for
// an upright screen), and the level label keeps a margin below the top edge.
TEST(Desktop, InLandscapeTheBackdropFillsTheScreenAndTheLabelKeepsItsMargin) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantage_desktop6_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto shot = dir / "landscape.png";
    ASSERT_EQ(RunUnderXvfb("--window --size 910x420 --level 5 --open play --frames 200 --screenshot " +
                           shot.string() + " --data-dir " + (dir / "data").string()),
              0);
    const Picture p = ReadPng(shot);
    ASSERT_EQ(p.width, 910);
    // The backdrop: the most common colour of the lower half.
    std::map<std::array<int, 3>, int> count;
    for (int y = p.height / 2; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2)
            ++count[p.At(x, y)];
    const auto backdrop = std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    int offEdge = 0;
    for (int y = p.height * 3 / 10; y < p.height; ++y)
        for (int x : {1, p.width - 2})
            offEdge += Distance(p.At(x, y), backdrop) > 12 ? 1 : 0;
    EXPECT_EQ(offEdge, 0) << "the side edges are not the backdrop";
    // The label's topmost lit row, in the middle third of the width.
    int top = -1;
    for (int y = 0; y < p.height / 3 && top < 0; ++y) {
        int lit = 0;
        for (int x = p.width / 3; x < p.width * 2 / 3; ++x)
            lit += Distance(p.At(x, y), {255, 255, 255}) < 120 ? 1 : 0;
        if (lit > 3)
            top = y;
    }
    EXPECT_GE(top, p.height * 4 / 100) << "the label is too close to the top";
    std::filesystem::remove_all(dir);
}

// Level 30 while the bot plays, at frame 150, against the picture the window drew before its renderer
// was made cheaper (backdrop folded into the clear, batched interface quads), redrawn when each stage
// came to be framed for its own walkway, for the palettes every player can tell apart, when the top
// shade became one dithered fade, the label kept its distance from the top and a prompt the player has
// answered on earlier levels stopped coming back, and again when the camera came to keep the cluster's
// middle in place (the start screen frames its spinning cluster, and the camera eases back as play
// begins): the same within a small tolerance per pixel.
TEST(Desktop, LevelThirtyLooksAsItDidBeforeTheRendererChanges) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantage_desktop3_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string game = std::string(VANTAGE_BINARY_DIR) + "/app/vantage";
    // The bot plays the first 29 levels headless; the window then opens on level 30.
    ASSERT_EQ(std::system((game + " --headless --autoplay --quiet --levels 29 --data-dir " +
                           (dir / "data").string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const auto shot = dir / "shot.png";
    ASSERT_EQ(RunUnderXvfb("--window --autoplay --frames 150 --screenshot " + shot.string() + " --data-dir " +
                           (dir / "data").string()),
              0);
    const Picture now = ReadPng(shot);
    const Picture before =
        ReadPng(std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/app/level30_frame150.png");
    ASSERT_EQ(before.width, 540);
    ASSERT_EQ(now.width, before.width);
    ASSERT_EQ(now.height, before.height);
    int worst = 0, off = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const int d = Distance(now.At(x, y), before.At(x, y));
            worst = std::max(worst, d);
            off += d > 6 ? 1 : 0;
        }
    // Rounding may move a channel by a step or two; an edge may fall on the other side of a pixel.
    EXPECT_LE(off, now.width * now.height / 1000) << "worst difference " << worst;
    std::filesystem::remove_all(dir);
}

namespace {

// The mean of every channel of every pixel, 0..1.
double Brightness(const Picture& p) {
    double sum = 0;
    for (unsigned char c : p.rgb)
        sum += c;
    return p.rgb.empty() ? 0 : sum / (255.0 * static_cast<double>(p.rgb.size()));
}

// The share of the middle of the picture (where the puzzle is framed: the rows between 15 % and 85 %
// of the height) far from its most common colour, the backdrop: cubes, not only the character.
double ShareOffBackdrop(const Picture& p) {
    std::map<std::array<int, 3>, int> count;
    const int y0 = p.height * 15 / 100, y1 = p.height * 85 / 100;
    for (int y = y0; y < y1; y += 3)
        for (int x = 0; x < p.width; x += 3)
            ++count[p.At(x, y)];
    if (count.empty())
        return 0;
    const auto mode = std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first;
    int off = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x)
            off += Distance(p.At(x, y), mode) > 60 ? 1 : 0;
    return static_cast<double>(off) / (static_cast<double>(y1 - y0) * p.width);
}

struct LevelChange {
    int level;      // the level played (as the game shows it)
    long long from; // the frames shot around the next level's arrival
    long long to;
};

// In the test's name: the level and its frames, rather than the bytes of the struct (padding and all).
void PrintTo(const LevelChange& c, std::ostream* os) {
    *os << "level " << c.level << ", frames " << c.from << "-" << c.to;
}

class LevelChangeFrames : public testing::TestWithParam<LevelChange> {};

} // namespace

// Frame by frame across a level change, in the window: no frame is darker than both its neighbours
// (the frames of a change once went dark, 0.31 -> 0.15-0.22), and every one shows cubes.
TEST_P(LevelChangeFrames, NoFrameIsDarkerThanBothNeighboursOrWithoutCubes) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed or this build has no desktop player";
    const LevelChange change = GetParam();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantage_change" + std::to_string(change.level) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(RunUnderXvfb("--window --autoplay --level " + std::to_string(change.level) +
                           " --size 420x910 --frames " + std::to_string(change.to) + " --screenshot-from " +
                           std::to_string(change.from) + " --screenshot " + (dir / "f.png").string() +
                           " --data-dir " + (dir / "data").string()),
              0);
    std::vector<double> light;
    for (long long f = change.from; f <= change.to; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%06lld.png", f);
        const Picture p = ReadPng(dir / name);
        ASSERT_EQ(p.width, 420) << name;
        light.push_back(Brightness(p));
        // Level 12 arrives small on a tall screen: its first frames show 1.8 % of cube.
        EXPECT_GT(ShareOffBackdrop(p), 0.015) << "no cubes in frame " << f;
    }
    for (size_t i = 1; i + 1 < light.size(); ++i)
        EXPECT_FALSE(light[i] < light[i - 1] - 0.02 && light[i] < light[i + 1] - 0.02)
            << "frame " << change.from + static_cast<long long>(i) << " dips to " << light[i] << " between "
            << light[i - 1] << " and " << light[i + 1];
    std::filesystem::remove_all(dir);
}

// The next level arrives at frame 502, 589 and 999 of these runs.
INSTANTIATE_TEST_SUITE_P(Desktop, LevelChangeFrames,
                         testing::Values(LevelChange{1, 497, 507}, LevelChange{5, 584, 594},
                                         LevelChange{11, 994, 1004}));

// The real program on each default track, headless: it writes its screenshot after the first
// frames and the picture, reduced to 160 x 120, must match the one kept here within a
// tolerance. A track whose sky and fog colour were changed must not match it, a sun moved
// into view shows its glare, and a track that is not there, or a screenshot that cannot be
// written, ends the program with code 1 and a message.
//
// KESTRUN_UPDATE_PICTURES=1 writes the kept pictures from this run instead of comparing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Width = 160, Height = 120;
// A pixel differs when a channel is further off than this; a picture matches while at most
// MaxDifferingShare of its pixels differ.
constexpr int ChannelTolerance = 24;
constexpr double MaxDifferingShare = 0.02;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top first
};

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An uncompressed 24-bit TGA, as the game's screenshots and the kept pictures are.
bool readTga(const fs::path& path, Picture& out) {
    const std::vector<std::uint8_t> b = readBytes(path);
    if (b.size() < 18 || b[2] != 2 || b[16] != 24) return false;
    out.width = b[12] | b[13] << 8;
    out.height = b[14] | b[15] << 8;
    const std::size_t start = 18 + b[0], size = std::size_t(out.width) * std::size_t(out.height) * 3;
    if (out.width == 0 || out.height == 0 || b.size() < start + size) return false;
    const bool topFirst = (b[17] & 0x20) != 0;
    out.rgb.resize(size);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = &b[start + std::size_t(topFirst ? y : out.height - 1 - y) * out.width * 3];
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.rgb[(std::size_t(y) * out.width + x) * 3 + c] = row[x * 3 + 2 - c];
    }
    return true;
}

void writeTga(const fs::path& path, const Picture& p) {
    std::vector<std::uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = std::uint8_t(p.width);
    b[13] = std::uint8_t(p.width >> 8);
    b[14] = std::uint8_t(p.height);
    b[15] = std::uint8_t(p.height >> 8);
    b[16] = 24;
    b[17] = 0x20;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3)
        b.insert(b.end(), {p.rgb[i + 2], p.rgb[i + 1], p.rgb[i]});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Each pixel the mean of its block: the comparison does not hang on single pixels.
Picture reduced(const Picture& p) {
    Picture out{Width, Height, std::vector<std::uint8_t>(std::size_t(Width) * Height * 3)};
    const int bw = p.width / Width, bh = p.height / Height;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < bh; ++j)
                    for (int i = 0; i < bw; ++i)
                        sum += p.rgb[(std::size_t(y * bh + j) * p.width + std::size_t(x * bw + i)) * 3 + c];
                out.rgb[(std::size_t(y) * Width + x) * 3 + c] = std::uint8_t(sum / (bw * bh));
            }
    return out;
}

double differingShare(const Picture& a, const Picture& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > ChannelTolerance) {
                ++differing;
                break;
            }
    return double(differing) / double(a.rgb.size() / 3);
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Runs a command line, its output to log; the exit code, or -1 when it did not exit.
int run(const std::string& command, const fs::path& log) {
    const int status = std::system((command + " >" + quoted(log.string()) + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TrackPicture : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrun-picture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
        // Settings and the driver's caches stay in the test's folder.
        fs::create_directories(work / "runtime");
        setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
        // The saves too.
        setenv("XDG_DATA_HOME", (work / "share").c_str(), 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work, ec);
    }

    // The picture the program at game shows of the track, reduced.
    Picture screenshot(const fs::path& game, const std::string& track) {
        const fs::path file = work / (track + ".tga"), log = work / (track + ".log");
        const int code =
            run(quoted(game.string()) + " --screenshot " + quoted(file.string()) + " " + track, log);
        Picture p;
        EXPECT_EQ(code, 0) << readLog(log);
        EXPECT_TRUE(readTga(file, p)) << "no screenshot: " << readLog(log);
        if (p.width < Width || p.height < Height || p.width * Height != p.height * Width) {
            ADD_FAILURE() << "a picture of " << p.width << " x " << p.height << " is not 4:3";
            return {};
        }
        return reduced(p);
    }
    // A copy of the program beside a data folder of its own holding the common and sound
    // archives.
    fs::path gameFolder() {
        const fs::path game = work / "game";
        fs::create_directories(game / "data");
        fs::copy_file(KESTRUN_PROGRAM, game / "kestrun");
        fs::permissions(game / "kestrun", fs::perms::owner_exec, fs::perm_options::add);
        for (const char* archive : {"Common.pak", "Sound.pak"})
            fs::copy_file(fs::path(KESTRUN_DATA) / archive, game / "data" / archive);
        return game;
    }
    Picture changedValley(const std::vector<std::pair<std::string, std::string>>& changes);
    static std::string readLog(const fs::path& log) {
        const std::vector<std::uint8_t> b = readBytes(log);
        return std::string(b.begin(), b.end());
    }

    fs::path work;
};

TEST_F(TrackPicture, EachDefaultTrackLooksAsKept) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        const Picture shot = screenshot(KESTRUN_PROGRAM, track);
        ASSERT_FALSE(shot.rgb.empty());
        const fs::path kept = fs::path(KESTRUN_PICTURES) / (std::string(track) + ".tga");
        if (std::getenv("KESTRUN_UPDATE_PICTURES")) {
            writeTga(kept, shot);
            continue;
        }
        Picture expected;
        ASSERT_TRUE(readTga(kept, expected)) << kept;
        ASSERT_EQ(expected.width, Width);
        EXPECT_LE(differingShare(shot, expected), MaxDifferingShare);
    }
}

// A screenshot run steps the clock once a frame from one random seed: however long its
// frames take, two runs make the same picture, dust and all.
TEST_F(TrackPicture, TwoScreenshotRunsMakeTheSamePicture) {
    const fs::path first = work / "first.tga", second = work / "second.tga";
    for (const fs::path& file : {first, second})
        ASSERT_EQ(
            run(quoted(KESTRUN_PROGRAM) + " --screenshot " + quoted(file.string()) + " --frames 12 Valley",
                work / "run.log"),
            0)
            << readLog(work / "run.log");
    const std::vector<std::uint8_t> a = readBytes(first), b = readBytes(second);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "two screenshot runs of frame 12 differ";
}

// The picture of the same program beside a data folder whose valley was built from its
// source with each pattern replaced; empty when that fails.
Picture TrackPicture::changedValley(const std::vector<std::pair<std::string, std::string>>& changes) {
    const fs::path content = work / "content", game = gameFolder();
    fs::copy(KESTRUN_CONTENT, content, fs::copy_options::recursive);
    const fs::path source = content / "tracks" / "Valley" / "track.txt";
    std::vector<std::uint8_t> b = readBytes(source);
    std::string text(b.begin(), b.end());
    for (const auto& [pattern, replacement] : changes)
        text = std::regex_replace(text, std::regex(pattern), replacement);
    std::ofstream(source, std::ios::binary) << text;
    const int built = run(quoted(KESTRUN_CONTENT_TOOL) + " build " + quoted(content.string()) + " Valley " +
                              quoted((game / "data" / "Valley.pak").string()),
                          work / "build.log");
    if (built != 0) {
        ADD_FAILURE() << readLog(work / "build.log");
        return {};
    }
    return screenshot(game / "kestrun", "Valley");
}

TEST_F(TrackPicture, AnotherSkyColourDoesNotMatch) {
    // Sky and fog from blue-grey haze to a dusky red.
    const Picture shot =
        changedValley({{"\nfog colour [0-9,]+", "\nfog colour 200,90,60"},
                       {"\nsky zenith [0-9,]+ horizon [0-9,]+", "\nsky zenith 120,40,40 horizon 200,90,60"}});
    ASSERT_FALSE(shot.rgb.empty());
    Picture expected;
    ASSERT_TRUE(readTga(fs::path(KESTRUN_PICTURES) / "Valley.tga", expected));
    // The sky above the valley's walls is a small share of the picture: it fails the
    // comparison, by more than twice its allowance.
    EXPECT_GT(differingShare(shot, expected), 2 * MaxDifferingShare);
}

// A sun ahead and to the left of the grid, high enough to clear the valley's wall from behind
// the player's car: its glare brightens the open sky around it.
TEST_F(TrackPicture, TheSunsGlareShowsWhereTheSunStandsInTheOpenSky) {
    const Picture shot = changedValley(
        {{"\nsun colour ([0-9,]+) direction [-0-9.,]+", "\nsun colour $1 direction -0.449,-0.438,0.778"}});
    ASSERT_FALSE(shot.rgb.empty());
    Picture kept;
    ASSERT_TRUE(readTga(fs::path(KESTRUN_PICTURES) / "Valley.tga", kept));
    // Where the sun stands (57, 13 of 160 x 120): near white, far brighter than the sky was.
    const std::size_t at = (std::size_t(13) * Width + 57) * 3;
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(shot.rgb[at + c], 225) << "channel " << c;
        EXPECT_GT(int(shot.rgb[at + c]) - int(kept.rgb[at + c]), 20) << "channel " << c;
    }
}

// A race of computer drivers alone, the player's car too, on each default track: the program
// runs it to its end in a time lapse, prints the results with every racer in them, and ends.
// The winner has done the lap; a racer still out when the race's time-out after the winner
// runs out is finished where it is, with its time estimated.
TEST_F(TrackPicture, AComputerDrivenRaceOnEachTrackEndsWithEveryRacerInTheResults) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        const fs::path log = work / "race.log";
        ASSERT_EQ(run(quoted(KESTRUN_PROGRAM) + " --ai-player --races 1 --laps 1 --time-lapse 100 --seed 5 " +
                          track,
                      log),
                  0)
            << readLog(log);
        const std::string out = readLog(log);
        const std::size_t table = out.find(std::string("Race 1 on ") + track + ", 1 laps:");
        ASSERT_NE(table, std::string::npos) << out;
        // Each racer's line: place, name, laps done, total and best lap time.
        std::istringstream lines(out.substr(table));
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        int racers = 0;
        bool player = false;
        while (std::getline(lines, line) && racers < 6) {
            const std::regex row(R"(\s+(\d)\s+(.+?)\s+([01])\s+(\d+:\d\d\.\d\d)\s+(\d+:\d\d\.\d\d|-))");
            std::smatch m;
            if (!std::regex_match(line, m, row)) break;
            ++racers;
            EXPECT_EQ(std::stoi(m[1]), racers) << line;
            if (racers == 1) {
                EXPECT_EQ(m[3], "1") << line;
            }
            player = player || m[2] == "You";
        }
        EXPECT_EQ(racers, 6) << out;
        EXPECT_TRUE(player) << out;
    }
}

// The same seed runs the same race in separate processes, however many steps each drawn
// frame takes: the printed results and the hash of every racer's state at the finish agree
// between time lapses, on each default track. The game always has a window: where an X
// server is there (the run under xvfb) the second race draws into a real one, the first
// offscreen.
TEST_F(TrackPicture, TheSameSeedRunsTheSameRaceInEveryProcessAtAnyTimeLapse) {
    const bool display = std::getenv("DISPLAY") != nullptr;
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        std::string first;
        for (const int lapse : {60, 300}) {
            const fs::path log = work / "same.log";
            const std::string driver =
                lapse == 300 && display ? "SDL_VIDEODRIVER=x11 " : "SDL_VIDEODRIVER=offscreen ";
            ASSERT_EQ(run(driver + quoted(KESTRUN_PROGRAM) +
                              " --ai-player --races 1 --laps 1 --opponents 3 --seed 22 " +
                              "--state-hash --time-lapse " + std::to_string(lapse) + " " + track,
                          log),
                      0)
                << readLog(log);
            const std::string out = readLog(log);
            const std::size_t table = out.find(std::string("Race 1 on ") + track);
            const std::size_t hash = out.find("  state ", table);
            ASSERT_NE(hash, std::string::npos) << out;
            const std::string results = out.substr(table, out.find('\n', hash) - table);
            if (first.empty())
                first = results;
            else
                EXPECT_EQ(results, first) << "at time lapse " << lapse;
        }
    }
}

TEST_F(TrackPicture, AMissingTrackEndsTheStartWithAMessage) {
    const fs::path log = work / "missing.log";
    EXPECT_EQ(run(quoted(KESTRUN_PROGRAM) + " NoSuchTrack", log), 1);
    EXPECT_NE(readLog(log).find("There is no track NoSuchTrack"), std::string::npos) << readLog(log);
    EXPECT_EQ(run(quoted(KESTRUN_PROGRAM) + " ../Valley", log), 1);
    EXPECT_NE(readLog(log).find("is not a track name"), std::string::npos) << readLog(log);
}

// A user track the content tool exports, raced from the command line as the only argument
// naming a track: the player alone on it, to its results. Names that walk out of the
// user-track folder, or are too long for one, race nothing and say so.
TEST_F(TrackPicture, AUserTrackFromTheContentToolIsRacedFromTheCommandLine) {
    const fs::path game = gameFolder(), log = work / "user.log";
    fs::create_directories(game / "data" / "UserTracks");
    ASSERT_EQ(run(quoted(KESTRUN_CONTENT_TOOL) + " usertrack " + quoted(KESTRUN_CONTENT) +
                      " Arena My_Arena " + quoted((game / "data" / "UserTracks" / "My_Arena.pak").string()),
                  log),
              0)
        << readLog(log);
    ASSERT_EQ(run(quoted((game / "kestrun").string()) +
                      " --ai-player --races 1 --laps 1 --time-lapse 100 --seed 5 My_Arena",
                  log),
              0)
        << readLog(log);
    const std::string out = readLog(log);
    const std::size_t table = out.find("Race 1 on My_Arena, 1 laps:");
    ASSERT_NE(table, std::string::npos) << out;
    EXPECT_NE(out.find("      1  You ", table), std::string::npos) << out;
    EXPECT_EQ(out.find("      2  ", table), std::string::npos) << "alone on the track: " << out;

    // Cut short, the archive is no user track: the start ends naming the track.
    std::vector<std::uint8_t> pak = readBytes(game / "data" / "UserTracks" / "My_Arena.pak");
    pak.resize(pak.size() / 3);
    std::ofstream(game / "data" / "UserTracks" / "My_Arena.pak", std::ios::binary)
        .write(reinterpret_cast<const char*>(pak.data()), std::streamsize(pak.size()));
    EXPECT_EQ(run(quoted((game / "kestrun").string()) + " --frames 1 My_Arena", log), 1);
    EXPECT_NE(readLog(log).find("There is no track My_Arena"), std::string::npos) << readLog(log);

    for (const std::string& name :
         {std::string("../UserTracks/My_Arena"), std::string("UserTracks/My_Arena"),
          (game / "data" / "UserTracks" / "My_Arena").string(), std::string(70, 'a')}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(quoted((game / "kestrun").string()) + " --frames 1 " + quoted(name), log), 1);
        EXPECT_NE(readLog(log).find("is not a track name"), std::string::npos) << readLog(log);
    }
}

TEST_F(TrackPicture, AScreenshotThatCannotBeWrittenEndsTheRunWithAFailure) {
    const fs::path log = work / "unwritable.log";
    const fs::path file = work / "no such folder" / "shot.tga";
    EXPECT_EQ(
        run(quoted(KESTRUN_PROGRAM) + " --screenshot " + quoted(file.string()) + " --frames 1 Arena", log),
        1);
    EXPECT_NE(readLog(log).find("no screenshot written"), std::string::npos) << readLog(log);
}

TEST_F(TrackPicture, ADamagedTrackEndsTheStartWithAMessage) {
    const fs::path game = gameFolder(), log = work / "damaged.log";
    std::vector<std::uint8_t> pak = readBytes(fs::path(KESTRUN_DATA) / "Valley.pak");
    pak.resize(pak.size() / 2);
    std::ofstream(game / "data" / "Valley.pak", std::ios::binary)
        .write(reinterpret_cast<const char*>(pak.data()), std::streamsize(pak.size()));
    EXPECT_EQ(run(quoted((game / "kestrun").string()) + " Valley", log), 1);
    EXPECT_NE(readLog(log).find("Valley"), std::string::npos) << readLog(log);
}

// Each archive every track needs, gone, cut short or zeroed: the start ends with a message
// naming the archive, not a silent or half-drawn game.
TEST_F(TrackPicture, AMissingOrDamagedCommonArchiveEndsTheStartNamingIt) {
    const fs::path game = gameFolder();
    fs::copy_file(fs::path(KESTRUN_DATA) / "Valley.pak", game / "data" / "Valley.pak");
    struct Damage {
        const char* name;
        void (*apply)(const fs::path& archive);
    };
    const Damage damages[] = {
        {"missing", [](const fs::path& a) { fs::remove(a); }},
        {"truncated",
         [](const fs::path& a) {
             std::vector<std::uint8_t> b = readBytes(a);
             b.resize(b.size() / 2);
             std::ofstream(a, std::ios::binary)
                 .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
         }},
        {"zeroed",
         [](const fs::path& a) {
             const std::vector<char> zeros(readBytes(a).size(), 0);
             std::ofstream(a, std::ios::binary).write(zeros.data(), std::streamsize(zeros.size()));
         }},
    };
    for (const char* archive : {"Common.pak", "Sound.pak"})
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(archive) + " " + damage.name);
            const fs::path path = game / "data" / archive, log = work / "archive.log";
            const std::vector<std::uint8_t> kept = readBytes(path);
            damage.apply(path);
            // A start that gets through ends after its first picture.
            const std::string shot = quoted((work / "archive.tga").string());
            EXPECT_EQ(
                run(quoted((game / "kestrun").string()) + " --screenshot " + shot + " --frames 1 Valley",
                    log),
                1)
                << readLog(log);
            EXPECT_NE(readLog(log).find(std::string(archive) + " is missing or damaged"), std::string::npos)
                << readLog(log);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(kept.data()), std::streamsize(kept.size()));
        }
}

} // namespace

// The director on the real SDL_mixer, recorded by SDL's "disk" audio driver:
// entering the town at noon with the shipped data makes a mix that is not
// silent; with sound off the same steps make silence.
#include "RecordingPort.h"

#include "audio/MasterAudio.h"
#include "audio/SdlAudioPort.h"
#include "core/GameConfig.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void noWork(int) {}

// The disk driver writes a buffer of 4096 stereo 16-bit frames at a time.
constexpr off_t kBufferBytes = 4096 * 2 * 2;
// The guard of a wait for the driver's buffers (they come every 40 ms on a
// quiet machine).
constexpr auto kRecordingGuard = std::chrono::seconds(60);

// The bytes the driver has written to the file so far.
off_t writtenTo(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Waits until the driver has written so many buffers to the file after its
// first `from` bytes; false when it did not within the guard. (The driver
// writes from the moment the mixer opens: on a busy machine many buffers of
// silence may come before the test has anything playing.)
bool recorded(const std::string& path, off_t from, int buffers)
{
    const auto end = std::chrono::steady_clock::now() + kRecordingGuard;
    for (;;) {
        if (writtenTo(path) >= from + buffers * kBufferBytes)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        SDL_Delay(10);
    }
}

// The root mean square of the 16-bit samples in the file, skipping `skip`
// bytes at its start.
double rmsOf(const std::string& path, off_t skip)
{
    std::vector<int16_t> s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(f, long(skip), SEEK_SET) == 0) {
            int16_t buf[4096];
            size_t n = 0;
            while ((n = std::fread(buf, sizeof buf[0], 4096, f)) > 0)
                s.insert(s.end(), buf, buf + n);
        }
        std::fclose(f);
    }
    if (s.empty())
        return 0;
    double sum = 0;
    for (int16_t v : s)
        sum += double(v) * double(v);
    return std::sqrt(sum / double(s.size()));
}

class MixTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_NE(::getcwd(oldDir_, sizeof oldDir_), nullptr);
        raw_ = testfiles::tempPath("mix.raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "40", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 4096), 0) << Mix_GetError();
        ASSERT_EQ(::chdir(VELL_GAME_DIR), 0) << "the game folder is not built: " VELL_GAME_DIR;
        saved_ = gameConfig;
    }
    void TearDown() override
    {
        gameConfig = saved_;
        Mix_CloseAudio();
        SDL_Quit();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::remove(raw_.c_str());
        if (::chdir(oldDir_) != 0)
            std::perror("chdir");
    }

    char oldDir_[4096];
    std::string raw_;
    GameConfig_S saved_;
};

TEST_P(MixTest, EnteringTheTownAtNoon)
{
    const bool sound = GetParam();
    gameConfig.sound = sound;
    gameConfig.audioMusic = true;
    gameConfig.audioSpecial = true;
    off_t playing = 0;   // the bytes recorded before anything played
    {
        SdlAudioPort_C port(noWork);
        vell_test::TestWorld world;
        world.hour = 12;
        MasterAudio_C audio(port, world);
        ASSERT_EQ(audio.load("data/audio.dat"), 0);
        EXPECT_EQ(audio.environmentCount() > 0, sound);
        EXPECT_EQ(audio.bardSongCount(), 12u) << "the four built-in songs and the Lyre's eight";
        const char* packs[] = {"data/sounds/packs/town_night.env", "data/sounds/packs/town_morning.env",
                               "data/sounds/packs/town_day.env", "data/sounds/packs/town_night.env"};
        const int hours[] = {0, 6, 11, 20};
        audio.addMapAudio("maps/renibister.cfg", 4, packs, hours);
        EXPECT_EQ(audio.mapChange("maps/renibister.cfg"), 0);
        audio.setRain(1, 100);
        EXPECT_EQ(audio.playSound("W_Axe"), 0);
        EXPECT_EQ(Mix_PlayingMusic() != 0, sound);
        playing = writtenTo(raw_);
        EXPECT_TRUE(recorded(raw_, playing, 32)) << "the mix was not recorded";
        audio.release();
    }
    Mix_CloseAudio();
    const double rms = rmsOf(raw_, playing);
    if (sound)
        EXPECT_GT(rms, 300.0) << "the town at noon made no sound (RMS " << rms << ")";
    else
        EXPECT_LT(rms, 1.0) << "sound off, yet something played (RMS " << rms << ")";
}

// The ready-made bard of the quest template plays her lute and sings (parts
// 0x404): the shipped music has those parts for both songs she knows, and
// her song takes over from the town's music.
TEST_P(MixTest, TheTemplateBardsSongsHaveTheirMusic)
{
    const bool sound = GetParam();
    gameConfig.sound = sound;
    gameConfig.audioMusic = true;
    off_t playing = 0;   // the bytes recorded before the song played
    {
        SdlAudioPort_C port(noWork);
        vell_test::TestWorld world;
        world.hour = 12;
        MasterAudio_C audio(port, world);
        ASSERT_EQ(audio.load("data/audio.dat"), 0);
        const SongParts_S lieselsParts(0x404);
        for (uint32_t song : {0x005ab009u, 0x005ab00du})
            EXPECT_TRUE(audio.bsTest(song, lieselsParts)) << std::hex << song;
        const char* packs[] = {"data/sounds/packs/town_day.env"};
        const int hours[] = {0};
        audio.addMapAudio("maps/renibister.cfg", 1, packs, hours);
        audio.mapChange("maps/renibister.cfg");
        if (sound) {
            EXPECT_EQ(audio.playSong(0x005ab009u, lieselsParts), 0);
            EXPECT_TRUE(audio.isSongPlaying());
        }
        playing = writtenTo(raw_);
        EXPECT_TRUE(recorded(raw_, playing, 24)) << "the mix was not recorded";
        audio.release();
    }
    Mix_CloseAudio();
    const double rms = rmsOf(raw_, playing);
    if (sound)
        EXPECT_GT(rms, 300.0) << "the song made no sound (RMS " << rms << ")";
    else
        EXPECT_LT(rms, 1.0) << "sound off, yet something played (RMS " << rms << ")";
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, MixTest, ::testing::Bool());

} // namespace

// Reading the sound director's files: packs, bard song files and the audio
// configuration, good and bad. A bad line is refused with a message naming
// the file and the line, and everything else in the file is kept.
#include "AudioFixture.h"

#include "audio/AudioText.h"
#include "audio/BardSongMus.h"
#include "audio/EnvSoundPak.h"

namespace {

using vell_test::AudioFixture;
using vell_test::writeText;

// SoundFilesTest adds nothing to AudioFixture; the tests below use the fixture's port_, audio_ and
// world_, its loadAll, and the writeText helper.
class SoundFilesTest : public AudioFixture {};

// Reads a pack made of one good line on each side of the line under test.
struct PackCase {
    const char* what;
    const char* line;
    const char* message; // part of the error line, or null for a good line
    // Expected counts of random, timed and named sounds. The surrounding file has one of each
    // (drip, bell, door), so a good extra rand line gives 2, 1, 1. A refused or ignored line
    // leaves 1, 1, 1.
    size_t rand, timed, named;
};

TEST_F(SoundFilesTest, PackLinesAreCheckedOneByOne)
{
    // Each long string is one character past its limit, so the smallest length that must be
    // refused is the one tested.
    const std::string longName(EnvSoundPak_S::kMaxFileName + 1, 'a');
    const std::string longSound(EnvNamedSound_S::kMaxName + 1, 's');
    const std::string longLine(AudioTextFile_C::kMaxLine + 1, 'x');
    const std::string nameLine = "named " + longName + ".ogg Boom";
    const std::string soundLine = "named boom.ogg " + longSound;
    // An unknown keyword expects no message and no change in the counts, so such lines are passed
    // over silently. "RANDOMLY" counts as a rand line, and "7 15" is taken as 7:00 lasting 15.
    const PackCase cases[] = {
        {"a good random sound", "rand wind.ogg 300", nullptr, 2, 1, 1},
        {"a keyword by its beginning, any case", "RANDOMLY wind.ogg 5", nullptr, 2, 1, 1},
        {"a time without minutes", "timed bell.ogg 7 15", nullptr, 1, 2, 1},
        {"a chance that is no number", "rand wind.ogg often", "chance 'often'", 1, 1, 1},
        {"a chance above 1000", "rand wind.ogg 1001", "chance '1001'", 1, 1, 1},
        {"a chance with trailing text", "rand wind.ogg 10x", "chance '10x'", 1, 1, 1},
        {"a huge chance", "rand wind.ogg 99999999999999999999", "chance", 1, 1, 1},
        {"too few words", "rand wind.ogg", "too few words for 'rand'", 1, 1, 1},
        {"an hour past the day", "timed bell.ogg 24:00 5", "time '24:00'", 1, 1, 1},
        {"a minute past the hour", "timed bell.ogg 7:60 5", "time '7:60'", 1, 1, 1},
        {"a negative duration", "timed bell.ogg 7:30 -5", "duration '-5'", 1, 1, 1},
        {"a file name too long", nameLine.c_str(), "file name is longer", 1, 1, 1},
        {"a sound name too long", soundLine.c_str(), "sound name is longer", 1, 1, 1},
        {"a line too long", longLine.c_str(), "longer than 249", 1, 1, 1},
        {"a missing sound file", "named missing_boom.ogg Boom", "Could not open sound file missing_boom.ogg", 1, 1,
         1},
        {"an unknown keyword", "loudness 11", nullptr, 1, 1, 1},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("packs/test.env", std::string("# first\nrand drip.ogg 10\ntimed bell.ogg 7:30 15\n") + c.line +
                                        "\nnamed door.ogg Door\n");
        // Messages go to stderr, so it is captured around the constructor, which reads the whole
        // file.
        testing::internal::CaptureStderr();
        EnvSoundPak_S pack("packs/test.env", port_);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_NE(err.find("packs/test.env"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        if (c.message && std::string(c.message).find("Could not") == std::string::npos) {
            EXPECT_NE(err.find("line 4"), std::string::npos) << err;
        }
        EXPECT_EQ(pack.randSounds.size(), c.rand);
        EXPECT_EQ(pack.timedSounds.size(), c.timed);
        EXPECT_EQ(pack.namedSounds.size(), c.named);
        EXPECT_NE(pack.findNamed("Door"), nullptr) << "the line after a bad one is lost";
    }
}

TEST_F(SoundFilesTest, PackEdgesAndLimits)
{
    testing::internal::CaptureStderr();
    // A pack file that cannot be opened is reported and gives an empty pack rather than failing.
    EnvSoundPak_S missing("packs/no-such.env", port_);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open Env config file packs/no-such.env"),
              std::string::npos);
    EXPECT_TRUE(missing.isEmpty());

    // "#main x.ogg" is a comment, not a main line. Empty lines and a line holding only a carriage
    // return are skipped.
    writeText("packs/comments.env", "# only comments\n\n\r\n#main x.ogg\n");
    EXPECT_TRUE(EnvSoundPak_S("packs/comments.env", port_).isEmpty());

    // A second main replaces the first (which is freed); a last line
    // without a line break counts; CRLF line ends are taken.
    writeText("packs/twice.env", "main one.ogg\r\nintros two.ogg\r\nmain three.ogg\r\nTIMED bell.ogg 7:30 15");
    {
        EnvSoundPak_S p("packs/twice.env", port_);
        EXPECT_EQ(port_.nameOf(p.main), "three.ogg");
        EXPECT_EQ(port_.nameOf(p.intro), "two.ogg");
        ASSERT_EQ(p.timedSounds.size(), 1u);
        EXPECT_EQ(p.timedSounds[0].hour, 7);
        EXPECT_EQ(p.timedSounds[0].minute, 30);
        EXPECT_EQ(p.timedSounds[0].duration, 15);
        // Three loaded means three.ogg, two.ogg and bell.ogg; one.ogg must have been released when
        // the second main replaced it.
        EXPECT_EQ(port_.loadedNow.size(), 3u) << "the first main was not freed";
    }
    // Once the pack's scope ends, nothing it loaded stays loaded, so destroying the pack frees its
    // sounds.
    EXPECT_TRUE(port_.loadedNow.empty());

    // At most 100 random sounds: the rest are refused, one message each.
    std::string many;
    for (int i = 0; i < 105; ++i)
        many += "rand s" + std::to_string(i) + ".ogg 1\n";
    writeText("packs/many.env", many);
    testing::internal::CaptureStderr();
    EnvSoundPak_S p("packs/many.env", port_);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.randSounds.size(), 100u);
    EXPECT_NE(err.find("line 101: more than 100 random sounds"), std::string::npos) << err;
}

TEST_F(SoundFilesTest, BardSongFiles)
{
    struct SongCase {
        const char* what;
        const char* text;
        bool loaded;
        uint32_t id;
        // Bit v is set when variant v is present. From the cases, Lute is bit 1, Harp bit 2, Pipes
        // bit 3, Male bit 4 and DEFAULT bit 6. For example, 0x6 means Lute and Harp.
        unsigned present; // bit per variant
        const char* message;
    };
    const SongCase cases[] = {
        {"two variants", "0x005ab001\nLute l.ogg\nDEFAULT d.ogg\n", true, 0x005ab001, 0x42, nullptr},
        {"an empty file", "", false, 0, 0, "Unexpected EOF"},
        {"id 0", "0x00000000\nLute l.ogg\n", false, 0, 0, "no action id"},
        {"an id that is no number", "song\nLute l.ogg\n", false, 0, 0, "no action id"},
        {"an id of nine digits", "0x123456789\nLute l.ogg\n", false, 0, 0, "no action id"},
        {"a lower-case tag is unknown", "0x1\nflute f.ogg\nHarp h.ogg\n", true, 1, 0x4, "unknown tag 'flute'"},
        {"a tag without its file", "0x1\nHarp\nPipes p.ogg\n", true, 1, 0x8, "line 2: a variant line needs"},
        {"music that does not load still counts", "0x2\nMale missing_m.ogg\n", true, 2, 0x10,
         "Could not load Male bard song missing_m.ogg"},
        {"a last line without a line break counts", "0x3\nLute l.ogg\nHarp h.ogg", true, 3, 0x6, nullptr},
    };
    for (const SongCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("songs/t.song", c.text);
        // Capture starts after construction because the file is read, and its errors printed, by
        // load.
        BardSongMus_C song("songs/t.song", port_);
        testing::internal::CaptureStderr();
        // load(true) also loads each variant's music; compare load(false) below.
        song.load(true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(song.isLoaded(), c.loaded);
        EXPECT_EQ(song.getActionId(), c.id);
        unsigned present = 0;
        for (int v = 0; v < SongParts_S::VARIANT_COUNT; ++v)
            present |= song.isPresent(v) ? 1u << v : 0u;
        EXPECT_EQ(present, c.present);
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
    BardSongMus_C none("songs/none.song", port_);
    none.load(true);
    EXPECT_FALSE(none.isLoaded());
    // A song that never loaded answers play with -2, and the port is expected to have recorded no
    // music calls.
    EXPECT_EQ(none.play(SongParts_S::only(SongParts_S::LUTE), true), -2);
    EXPECT_TRUE(port_.take().empty()) << "a song that is not loaded touches no music";

    // Without sound the variants are present but no music is loaded.
    writeText("songs/t.song", "0x5\nHarp h.ogg\n");
    BardSongMus_C silent("songs/t.song", port_);
    // With false, the variant lines are parsed, so hasVariant is true, but no music is loaded, so
    // getMusic gives null and nothing sits in loadedNow.
    silent.load(false);
    EXPECT_TRUE(silent.hasVariant(SongParts_S::only(SongParts_S::HARP)));
    EXPECT_EQ(silent.getMusic(SongParts_S::only(SongParts_S::HARP)), nullptr);
    EXPECT_TRUE(port_.loadedNow.empty());
}

TEST_F(SoundFilesTest, AudioConfigurationLines)
{
    const std::string longName(EnvDef_S::kMaxName + 1, 'n');
    writeText("bad.dat", "environment packs/tavern.env Tavern\n"
                         "environment packs/tavern.env\n"
                         "environment packs/tavern.env " + longName + "\n"
                         "rain\n"
                         "global\n"
                         "bardsongs\n"
                         "whatever goes here\n"
                         "environment packs/treasure.env Treasure"); // a last line without a line break counts
    testing::internal::CaptureStderr();
    // Bad lines do not fail the load: it still returns 0, whereas an unopenable file returns -1
    // (last check).
    ASSERT_EQ(audio_->load("bad.dat"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* m : {"bad.dat line 2: 'environment' needs", "bad.dat line 3: the environment name is longer",
                          "bad.dat line 4: 'rain' needs", "bad.dat line 5: 'global' needs",
                          "bad.dat line 6: 'bardsongs' needs"})
        EXPECT_NE(err.find(m), std::string::npos) << m << "\n" << err;
    EXPECT_EQ(audio_->environmentCount(), 2u);
    EXPECT_NE(audio_->environment("Treasure"), nullptr);
    // Environment lookup is case-sensitive: "treasure" does not find "Treasure".
    EXPECT_EQ(audio_->environment("treasure"), nullptr) << "names compare exactly";

    // Bard song master files.
    struct MasterCase {
        const char* text;
        size_t songs;
        const char* message;
    };
    writeText("songs/a.song", "0x1\nLute a.ogg\n");
    // A count of 1001 is refused like a non-number, so the count has an upper bound. A count
    // larger than the listed songs keeps the songs read before the end of the file.
    const MasterCase masters[] = {
        {"songs 0\n", 0, "number of bard songs == 0"},
        {"songs many\na.song\n", 0, "line 1: the first line needs"},
        {"songs 1001\na.song\n", 0, "line 1: the first line needs"},
        {"", 0, "Unexpected EOF in Bard Song Master"},
        {"songs/ 3\na.song\na.song\n", 2, "Unexpected EOF reading bard songs"},
        {"songs 2\na.song\na.song", 2, nullptr}, // the last song's line without a line break
    };
    for (const MasterCase& m : masters) {
        SCOPED_TRACE(m.text);
        writeText("master.cfg", m.text);
        // The master config names master.cfg through a bardsongs line. A fresh MasterAudio_C per
        // case keeps counts from adding up across cases.
        writeText("m.dat", "bardsongs master.cfg\n");
        MasterAudio_C a(port_, world_);
        testing::internal::CaptureStderr();
        a.load("m.dat");
        const std::string e = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a.bardSongCount(), m.songs);
        if (m.message)
            EXPECT_NE(e.find(m.message), std::string::npos) << e;
        else
            EXPECT_EQ(e.find("ERROR"), std::string::npos) << e;
        if (m.songs) {
            // The master lists "a.song", yet the path is "songs/a.song": listed names are taken
            // under songs/.
            EXPECT_EQ(a.bardSong(0)->getPath(), "songs/a.song");
        }
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio_->load("no-such.dat"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open master audio config file no-such.dat"),
              std::string::npos);
}

TEST_F(SoundFilesTest, TooFewChannelsIsOnlyReported)
{
    // The port grants one channel where two are asked for. The shortfall is printed but loading
    // goes on, and rain still plays on channel 0.
    port_.reserved = 1;
    testing::internal::CaptureStderr();
    loadAll();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Mix_ReserveChannels(2) returned <2"), std::string::npos);
    audio_->mapChange("maps/town.cfg");
    audio_->setRain(1, 100);
    EXPECT_EQ(port_.channel[0], "rain1.ogg");
}

} // namespace

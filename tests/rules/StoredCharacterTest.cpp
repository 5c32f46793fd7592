// The stored party character to the byte, reading it back, damaged records,
// the poison across a save and a reload, and the party through a real save
// archive.
#include "RulesTestEnv.h"
#include "core/ArchiveFile.h"
#include "rules/Item.h"
#include "rules/ItemType.h"
#include "rules/PartyChar.h"
#include "rules/TagKeys.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The hall in a directory of a real save archive, as the game keeps it.
class DirHall_C : public PartyHall_C {
public:
    // The handle is kept by value, so the hall stays usable after the caller's handle goes out of
    // scope.
    explicit DirHall_C(const DirHandle_C& dir) : dir_(dir) {}
    // Fails at once when the handle is empty; otherwise the member is stored as an ordinary record
    // of the directory, under whatever key the directory takes from it.
    bool storeMember(const bl3dPartyChar& member) override {
        return dir_ && dir_->store(static_cast<const Storable_C&>(member));
    }
    std::unique_ptr<bl3dPartyChar> loadMember(const char* name) override {
        // An empty handle counts as a missing record, so both cases return null below.
        std::unique_ptr<Storable_C> rec = dir_ ? dir_->load(name) : nullptr;
        // The type check is what makes the static_cast below valid: a record of any other type
        // under this name is refused rather than reinterpreted.
        if (!rec || rec->typeId() != TYPE_PARTY_CHAR)
            return nullptr;
        // Ownership moves from rec to the returned pointer; release leaves rec empty, so the
        // record is freed only once.
        return std::unique_ptr<bl3dPartyChar>(static_cast<bl3dPartyChar*>(rec.release()));
    }

private:
    DirHandle_C dir_;
};

class StoredCharacterTest : public RulesTest {
protected:
    // The ring (type 30) and the potion (type 60) are the two item types the stored bytes name;
    // their ids, the ring's AC -1 modifier and the potion's 3 charges all reappear verbatim in
    // expectedAda.
    void SetUp() override {
        RulesTest::SetUp();
        masterActionList.add(&attack, 0);
        ring = new bl3dItemType;
        ring->setBasics(30, "Ring of Warding", "", 600);
        ring->setSlotMask(0x7800);
        ring->setClassMask(0x7fff);
        ring->addModifier(STAT_AC, -1);
        masterITL.insert(ring);
        potion = new bl3dItemType;
        potion->setBasics(60, "Draught", "", 60);
        potion->setFlags(ITEMF_CHARGES);
        potion->setCharges(3);
        masterITL.insert(potion);
    }

    // Elf, female, with a ring on, a potion in the pack, an attribute and
    // a poison.
    std::unique_ptr<bl3dPartyChar> makeAda() {
        auto pc = std::make_unique<bl3dPartyChar>("Ada", 0x4, RACE_ELF, false, ALIGN_GOOD, nullptr, nullptr);
        // The longer name first leaves bytes behind the shorter one in the buffer; the stored
        // 128-byte name in expectedAda is zero past "Elf_Female02", so the writer must not copy
        // that tail.
        pc->setName("A much longer portrait name that gets replaced");
        pc->setName("Elf_Female02");
        pc->rawAddGold(50);
        pc->addXP(1200);
        pc->setLevel(3);
        pc->setMaxHP(30);
        pc->setCurHP(25);
        pc->setMaxSP(8);
        pc->setCurSP(6);
        pc->getStatBlock()->setBase(STAT_ST, 14);
        pc->getStatBlock()->setBase(STAT_AC, 10);
        pc->actions()->add(&attack, 5);
        // Serial 100 and time 500 are taken by the ring: its AC modifier is stored as time 500
        // with key 100, and the potion pushed after it gets serial 101.
        env.serial = 100;
        env.now = 500;
        pc->putInSlot(11, ring->newInstance());
        pc->getPack()->pushFront(potion->newInstance());
        pc->getTagList()->setInt(tagkey::Inst, 1);
        // The poison is laid at tick 1000; its stored record ends with 1100, which is 1000 plus
        // the first argument 100.
        env.now = 1000;
        pc->poison(100, 6, 2, 1, 10, true);
        return pc;
    }

    static std::vector<uint8_t> expectedAda() {
        Bytes b;
        // 5 ints and a byte, then 4 more ints: the 37 bytes of numbers the offset arithmetic in
        // CorruptFieldsAreRefused starts from. The single byte is 0 here, matching the
        // constructor's false.
        b.i32(50).i32(1200).i32(3).i32(0x4).i32(RACE_ELF).u8(0);
        b.i32(30).i32(25).i32(8).i32(6);
        char name[128] = {};
        std::strcpy(name, "Elf_Female02");
        // The name always fills exactly 128 bytes, zero-padded, whatever its length.
        b.raw(name, sizeof name);
        // stat block: bases, then the lists
        for (int i = 0; i < STAT_COUNT; ++i)
            b.i32(i == STAT_ST ? 14 : i == STAT_AC ? 10 : i == STAT_CONDITIONS ? COND_POISONED : 0);
        // One list per stat; only AC has an entry, the ring's -1 keyed by its serial 100. The
        // offsets elsewhere take the bases as 88 bytes and AC's list as the ninth, after eight
        // empty 4-byte counts.
        for (int i = 0; i < STAT_COUNT; ++i) {
            if (i == STAT_AC)
                b.i32(1).i32(-1).i32(500).i32(0).i32(MOD_ITEM).i32(100).i32(0);
            else
                b.i32(0);
        }
        // A length-prefixed string: 4 bytes of length plus 4 characters, which is why afterSource
        // is afterBlock + 8.
        b.str("NONE");
        // The 5 is the value given with the action in makeAda's actions()->add.
        b.i32(1).i32(0x000e0001).i32(5); // actions
        b.i32(0);                        // actions2
        // The mask patched in the "slot bit past 19" case; the reader checks it before the slots.
        b.i32(0x7ffff);
        for (int i = 0; i < SLOT_COUNT; ++i) {
            // Slot 11 holds the ring: its type 30, its serial 100 as 8 bytes, and a final byte
            // that reads back as equipped.
            if (i == 11)
                b.i32(30).u64(100).i32(0).u8(1);
            else
                b.i32(0);
        }
        // One pack item: the potion's type 60, serial 101, its 3 charges and a zero byte.
        b.i32(1).i32(60).u64(101).i32(3).u8(0); // pack
        b.i32(1).str("Inst").u8(2).i32(1);      // attributes
        // Count, kind, the five poison numbers from makeAda, a flag byte and the end tick 1100: 33
        // bytes, which the corrupt-field test counts back from the end.
        b.i32(1).i32(EFFECT_POISON).i32(6).i32(2).i32(1).i32(10).i32(0).u8(1).i32(1100);
        return b.b;
    }

    // The character's name comes from the record name passed here, not from the bytes: the stored
    // 128-byte field is the portrait name, as ReadingRebuildsTheCharacter checks.
    static std::unique_ptr<bl3dPartyChar> readBack(const std::vector<uint8_t>& bytes, const char* name = "Ada") {
        MemStream_C s;
        fillStream(s, bytes);
        std::unique_ptr<Storable_C> r = bl3dPartyChar::create(RefStr_C(name), 1, s);
        // A failed read gives null, and null passes through the cast and release unchanged.
        return std::unique_ptr<bl3dPartyChar>(static_cast<bl3dPartyChar*>(r.release()));
    }

    FakeAction attack{0x000e0001, "Attack"};
    bl3dItemType* ring = nullptr;
    bl3dItemType* potion = nullptr;
};

// pushFront puts each new item at index 0, so the pack runs newest first; serials are compared
// because they alone tell the two potions apart.
TEST_F(StoredCharacterTest, PackComesBackInItsOrder) {
    auto ada = makeAda();
    ada->getPack()->pushFront(ring->newInstance());
    ada->getPack()->pushFront(potion->newInstance());
    std::vector<uint64_t> order;
    for (int i = 0; i < ada->getPack()->count(); ++i)
        order.push_back(ada->getPack()->at(i)->getSerial());
    MemStream_C s;
    ada->write(s);
    auto back = readBack(streamBytes(s));
    ASSERT_TRUE(back);
    std::vector<uint64_t> got;
    for (int i = 0; i < back->getPack()->count(); ++i)
        got.push_back(back->getPack()->at(i)->getSerial());
    EXPECT_EQ(got, order);
}

// Compared byte by byte so a failure names the first differing offset instead of dumping both
// buffers.
TEST_F(StoredCharacterTest, StoredFormToTheByte) {
    auto ada = makeAda();
    MemStream_C s;
    ada->write(s);
    const std::vector<uint8_t> got = streamBytes(s), want = expectedAda();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at byte " << i;
    // A second write must not be affected by the first, for example by consumed state.
    MemStream_C again;
    ada->write(again);
    EXPECT_EQ(streamBytes(again), streamBytes(s)) << "a save is repeatable";
    // A caller that writes the name buffer directly leaves an old tail
    // behind the new name; the stored name is still zero-filled.
    std::strcpy(ada->nameBuffer(), "Elf_Female02 with a much longer tail");
    std::strcpy(ada->nameBuffer(), "Elf_Female02");
    MemStream_C third;
    ada->write(third);
    EXPECT_EQ(streamBytes(third), streamBytes(s));
}

// Every field of expectedAda read back, then the same bytes written out again.
TEST_F(StoredCharacterTest, ReadingRebuildsTheCharacter) {
    std::unique_ptr<bl3dPartyChar> pc = readBack(expectedAda());
    ASSERT_NE(pc, nullptr);
    EXPECT_STREQ(pc->getName(), "Ada");
    EXPECT_STREQ(pc->nameBuffer(), "Elf_Female02");
    EXPECT_EQ(pc->rawGold(), 50);
    EXPECT_EQ(pc->getXP(), 1200);
    EXPECT_EQ(pc->getLevel(), 3);
    EXPECT_TRUE(pc->isFemale());
    // makeAda's ALIGN_GOOD is not among the stored bytes, so this alignment is derived on the
    // read.
    EXPECT_TRUE(pc->isGood()) << "a player character's alignment comes back good";
    EXPECT_TRUE(pc->isPC());
    EXPECT_EQ(pc->getCurHP(), 25);
    EXPECT_EQ(pc->actions()->getAction(0x000e0001), &attack);
    bl3dItem* r = pc->getSlotItem(11);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getType(), ring);
    EXPECT_TRUE(r->isEquipped());
    EXPECT_EQ(pc->getItemCount(), 2);
    // Current AC is base 10 plus the ring's -1, giving 9 once recomputed.
    pc->getStatBlock()->recompute();
    EXPECT_EQ(pc->getStatBlock()->getCur(STAT_AC), 9) << "the ring's modifier came back with the block";
    // No recompute follows: taking the ring off must itself drop the modifier whose key is the
    // ring's serial 100, bringing AC back to 10.
    std::unique_ptr<bl3dItem> off(pc->takeFromSlot(11));
    EXPECT_EQ(pc->getStatBlock()->getCur(STAT_AC), 10) << "and leaves with the ring, by its serial";
    EXPECT_EQ(pc->countEffects(EFFECT_POISON), 1);
    EXPECT_TRUE(pc->isPoisoned());
    MemStream_C s;
    readBack(expectedAda())->write(s);
    // The round trip must be exact, so nothing the reader derives may leak into the written
    // record.
    EXPECT_EQ(streamBytes(s), expectedAda()) << "a read and a write give the same bytes";
}

// The poison was laid at 1000 with a 10-tick interval and an end at 1100; a reload must keep the
// next hit at 1010 rather than restarting the schedule.
TEST_F(StoredCharacterTest, PoisonRunsOutAtTheSameTickAfterAReload) {
    auto ada = makeAda();
    ada->setCurHP(30);
    env.now = 1000;
    vell::scriptGameRand({0, 0, 0, 0});
    ada->effectTick();
    // The scripted zero rolls make the first hit cost exactly 3 points, 30 to 27.
    EXPECT_EQ(ada->getCurHP(), 27);
    MemStream_C s;
    ada->write(s);
    // Read straight back from the stream just written, with no copy into a new stream.
    std::unique_ptr<Storable_C> r = bl3dPartyChar::create(RefStr_C("Ada"), 1, s);
    auto* back = static_cast<bl3dPartyChar*>(r.get());
    ASSERT_NE(back, nullptr);
    env.now = 1009;
    back->effectTick();
    EXPECT_EQ(back->getCurHP(), 27) << "the next hit is still due at 1010";
    env.now = 1010;
    vell::scriptGameRand({1, 1, 1, 1}); // no poison save (roll 2 + 0 against the target), then 2+2+1
    back->effectTick();
    EXPECT_LT(back->getCurHP(), 27);
    // Tick 1100 is the stored end tick, so this tick removes the poison and clears the poisoned
    // condition.
    env.now = 1100;
    back->effectTick();
    EXPECT_EQ(back->countEffects(EFFECT_POISON), 0);
    EXPECT_FALSE(back->isPoisoned());
}

// A poisoned member read back (a load) has the poison in his stats at once,
// before any time passes: his sheet and his first fight use them.
TEST_F(StoredCharacterTest, APoisonedMemberReadsBackWithThePoisonInHisStats) {
    auto ada = makeAda();
    bl3dStatBlock& st = *ada->getStatBlock();
    const int32_t bases[][2] = {{STAT_ST, 13}, {STAT_DX, 15}, {STAT_CN, 14}, {STAT_ATTACK, 2}, {STAT_DAMAGE, 3}};
    for (const auto& b : bases)
        st.setBase(b[0], b[1]);
    // The saved record carries these current values, poison applied: the read-back block is
    // checked without any recompute of its own.
    st.recompute();
    MemStream_C s;
    ada->write(s);
    std::unique_ptr<Storable_C> r = bl3dPartyChar::create(RefStr_C("Ada"), 1, s);
    ASSERT_NE(r, nullptr);
    const bl3dStatBlock& back = *static_cast<bl3dPartyChar*>(r.get())->getStatBlock();
    for (int i : {STAT_ST, STAT_DX, STAT_CN, STAT_ATTACK, STAT_DAMAGE, STAT_AC})
        EXPECT_EQ(back.getCur(i), st.getCur(i)) << "stat " << i << " as it was saved";
    EXPECT_EQ(back.getCur(STAT_ST), 7);
    EXPECT_EQ(back.getCur(STAT_DX), 9);
    EXPECT_EQ(back.getCur(STAT_CN), 6);
    EXPECT_EQ(back.getCur(STAT_ATTACK), 0);
    // The stored base survives unchanged; only the current value shows the poison.
    EXPECT_EQ(back.getBase(STAT_ST), 13) << "the base is the member's own";
}

TEST_F(StoredCharacterTest, TruncatedRecordsFailCleanly) {
    const std::vector<uint8_t> good = expectedAda();
    // Every proper prefix, from the empty record up to one byte short, must give null rather than
    // a partly read character.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(readBack(part), nullptr) << "cut at " << cut;
    }
}

TEST_F(StoredCharacterTest, CorruptFieldsAreRefused) {
    const std::vector<uint8_t> good = expectedAda();
    // Offsets: 37 bytes of numbers, 128 of name, then the block.
    const size_t block = 37 + 128;
    const size_t afterBlock = block + 88 + 21 * 4 + 4 + 24;
    const size_t afterSource = afterBlock + 8;
    const size_t usable = afterSource + 12 + 4;
    // The last 33 bytes are the single effect record, so its count starts there and its kind 4
    // bytes later.
    const size_t effects = good.size() - (4 + 4 + 21 + 4);
    struct Patch {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Patch patches[] = {
        {"negative modifier count", block + 88, -1},
        {"huge modifier count", block + 88, 0x10000000},
        {"huge source name", afterBlock, 0x7fffffff},
        {"huge action count", afterSource, 0x20000000},
        {"slot bit past 19", usable, 0x100000},
        {"huge effect count", effects, 1000},
        {"unknown effect kind", effects + 4, 9},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bad = good;
        // Each value overwrites 4 bytes low byte first, the same order the good record's ints use.
        for (int i = 0; i < 4; ++i)
            bad[p.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(p.value) >> (8 * i));
        EXPECT_EQ(readBack(bad), nullptr) << p.what;
    }
}

TEST_F(StoredCharacterTest, ItemOfAVanishedTypeIsPassedOver) {
    std::vector<uint8_t> bytes = expectedAda();
    // Clearing the list drops the ring's type 30; the potion is put back under its id 60, so only
    // the ring fails to resolve.
    masterITL.clear();
    potion = new bl3dItemType;
    potion->setBasics(60, "Draught", "", 60);
    masterITL.insert(potion); // the ring's type is gone
    std::unique_ptr<bl3dPartyChar> pc = readBack(bytes);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->getSlotItem(11), nullptr);
    // The ring is skipped while the potion in the pack is still read.
    EXPECT_EQ(pc->getItemCount(), 1);
    pc->getStatBlock()->recompute();
    EXPECT_EQ(pc->getStatBlock()->getCur(STAT_AC), 10) << "the lost ring's modifier went with it";
    EXPECT_EQ(pc->countEffects(EFFECT_POISON), 1) << "the rest of the record still read";
}

TEST_F(StoredCharacterTest, ItemWithAReservedSerialTakesAFreshOne) {
    std::vector<uint8_t> bytes = expectedAda();
    // Give the ring serial 2, the class modifiers' key, and add a class
    // modifier with that key and the same owner type as an item's.
    const size_t slot11 = 37 + 128 + 88 + 21 * 4 + 4 + 24 + 8 + 12 + 4 + 4 + 11 * 4 + 4;
    // Serial 100 has all higher bytes zero, so this byte alone makes it 2.
    bytes[slot11] = 2;
    const size_t acList = 37 + 128 + 88 + 8 * 4;
    Bytes classMod;
    classMod.i32(2).i32(0).i32(0).i32(MOD_ITEM).i32(KEY_CLASS).i32(0);
    // AC's modifier count becomes 2, and the class modifier goes in first, just after the count.
    bytes[acList] = 2;
    bytes.insert(bytes.begin() + static_cast<long>(acList + 4), classMod.b.begin(), classMod.b.end());
    // the ring's own modifier was keyed 100: key it 2 as well
    const size_t ringMod = acList + 4 + 24 + 16;
    bytes[ringMod] = 2;
    // The serial the reader hands out in place of the reserved one.
    env.serial = 7000;
    std::unique_ptr<bl3dPartyChar> pc = readBack(bytes);
    ASSERT_NE(pc, nullptr);
    bl3dItem* r = pc->getSlotItem(11);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getSerial(), 7000u);
    pc->getStatBlock()->recompute();
    // Base 10, the class modifier +2 and the ring's -1.
    EXPECT_EQ(pc->getStatBlock()->getCur(STAT_AC), 10 + 2 - 1);
    std::unique_ptr<bl3dItem> off(pc->takeFromSlot(11));
    // Removal takes only the ring's modifier, so the reader must have rekeyed it to the fresh
    // serial 7000 while leaving the class modifier on key 2.
    EXPECT_EQ(pc->getStatBlock()->getCur(STAT_AC), 12) << "the class modifier stays when the ring comes off";
}

TEST_F(StoredCharacterTest, JoinedMonsterWithoutItsTypeKeepsNoAlignment) {
    // No monster type is given, so nothing on the read can restore the ALIGN_EVIL given here.
    bl3dPartyChar wolf("Wolf", CLASS_JOINED, RACE_MONSTER, false, ALIGN_EVIL, nullptr, nullptr);
    MemStream_C s;
    wolf.write(s);
    std::unique_ptr<Storable_C> r = bl3dPartyChar::create(RefStr_C("Wolf"), 1, s);
    ASSERT_NE(r, nullptr);
    auto* back = static_cast<bl3dPartyChar*>(r.get());
    EXPECT_FALSE(back->isGood());
    EXPECT_EQ(back->getMonsterType(), nullptr);
}

// --- the party ----------------------------------------------------------

class PartyStoreTest : public StoredCharacterTest {
protected:
    // The file is only created here to reserve a unique name; the tests reopen it as an archive by
    // its path.
    void SetUp() override {
        StoredCharacterTest::SetUp();
        registerRulesTypes();
        char tmpl[] = "/tmp/rules1_partyXXXXXX";
        const int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path = tmpl;
    }
    void TearDown() override {
        // The hall is a static of bl3dParty and the tests point it at their own locals, so it is
        // cleared before those are gone.
        bl3dParty::setHall(nullptr);
        std::remove(path.c_str());
        StoredCharacterTest::TearDown();
    }
    std::unique_ptr<bl3dPartyChar> named(const char* name, int32_t gold) {
        // Class 0x1 is the adventurer class restingWolf below checks for; the gold makes each
        // member's record recognizable after a reload.
        auto pc = std::make_unique<bl3dPartyChar>(name, 0x1, RACE_DWARF, true, ALIGN_GOOD, nullptr, nullptr);
        pc->rawAddGold(gold);
        return pc;
    }
    std::string path;
};

TEST_F(PartyStoreTest, AddRemoveAndCompact) {
    bl3dParty p("party.dat");
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (const char* n : names)
        EXPECT_TRUE(p.addMember(named(n, 0).release()));
    // Removal closes the gap: D and E move down one place.
    p.removeAt(2);
    ASSERT_EQ(p.getCount(), 4);
    const char* left[] = {"A", "B", "D", "E"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(p.getMember(i)->getName(), left[i]);
    // The four places past the count are empty, and index 8 lies outside the eight places.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(p.getMember(i), nullptr);
    EXPECT_EQ(p.getMember(8), nullptr);
    p.removeAt(4); // not below the count
    p.removeAt(-1);
    EXPECT_EQ(p.getCount(), 4);
    // detachAt hands the member to the caller, unlike removeAt, and the party closes the gap as
    // before.
    std::unique_ptr<bl3dPartyChar> d(p.detachAt(2));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getName(), "D");
    EXPECT_FALSE(p.hasMember("D"));
    EXPECT_TRUE(p.hasMember("E"));
    for (const char* n : {"F", "G", "H", "I", "J"})
        EXPECT_TRUE(p.addMember(named(n, 0).release()));
    auto extra = named("K", 0);
    // extra is not released, so the refused member stays owned by the unique_ptr and is freed
    // here.
    EXPECT_FALSE(p.addMember(extra.get())) << "eight is the most";
    EXPECT_EQ(p.getCount(), 8);
}

TEST_F(PartyStoreTest, StoredThroughARealArchive) {
    {
        // Opened for writing; the second block reopens it for reading only.
        auto file = ArchiveFile_C::open(path, true);
        ASSERT_NE(file, nullptr);
        DirHandle_C hall = file->openDir("hall");
        DirHandle_C world = file->openDir("world");
        DirHall_C h(hall);
        // Members are stored to and loaded from whatever hall is set, so the party record itself
        // holds only names.
        bl3dParty::setHall(&h);
        bl3dParty p("party.dat");
        p.addMember(makeAda().release());
        p.addMember(named("Borin", 7).release());
        p.addMember(named("Cael", 9).release());
        ASSERT_TRUE(world->store(p));
        EXPECT_TRUE(p.lastWriteOk());
        MemStream_C s;
        p.write(s);
        // A count byte and the three names, so each member's data must be in the hall.
        EXPECT_EQ(streamBytes(s), (Bytes().u8(3).str("Ada").str("Borin").str("Cael").b));
        ASSERT_TRUE(file->commit());
        bl3dParty::setHall(nullptr);
    }
    {
        auto file = ArchiveFile_C::open(path, false);
        ASSERT_NE(file, nullptr);
        DirHandle_C hall = file->openDir("hall");
        ASSERT_TRUE(hall->hasEntry("Ada"));
        DirHall_C h(hall);
        bl3dParty::setHall(&h);
        // Loading the party loads each named member back through the hall set just above.
        std::unique_ptr<Storable_C> rec = file->openDir("world")->load("party.dat");
        ASSERT_NE(rec, nullptr);
        auto* p = static_cast<bl3dParty*>(rec.get());
        ASSERT_EQ(p->getCount(), 3);
        EXPECT_STREQ(p->getMember(0)->nameBuffer(), "Elf_Female02");
        EXPECT_EQ(p->getMember(1)->rawGold(), 7);
        EXPECT_EQ(p->getMember(0)->countEffects(EFFECT_POISON), 1);

        // A name given twice makes one member.
        MemStream_C twice;
        Bytes b;
        b.u8(2).str("Cael").str("Cael");
        fillStream(twice, b.b);
        // Built from bytes alone; the second "Cael" is dropped rather than loaded twice.
        std::unique_ptr<Storable_C> dup = bl3dParty::create(RefStr_C("party.dat"), 1, twice);
        ASSERT_NE(dup, nullptr);
        EXPECT_EQ(static_cast<bl3dParty*>(dup.get())->getCount(), 1);

        // A member missing from the hall leaves no hole.
        hall->remove("Borin");
        // The party record still names Borin; loading skips him and the later members move down.
        rec = file->openDir("world")->load("party.dat");
        ASSERT_NE(rec, nullptr);
        p = static_cast<bl3dParty*>(rec.get());
        ASSERT_EQ(p->getCount(), 2);
        EXPECT_STREQ(p->getMember(1)->getName(), "Cael");
        EXPECT_EQ(p->getMember(2), nullptr);
        bl3dParty::setHall(nullptr);
    }
}

// Members are stored by name: a party of four with two wolves (one summoned,
// one come with a song) must reload as four, whichever way each joined.
TEST_F(PartyStoreTest, NoTwoMembersShareAStoredName) {
    // ALIGN_NONE monsters differing only by class id, so the renaming below depends on the name,
    // not on how a member joined.
    auto monster = [](const char* name, int32_t classId) {
        return std::make_unique<bl3dPartyChar>(name, classId, RACE_MONSTER, true, ALIGN_NONE, nullptr, nullptr);
    };
    {
        auto file = ArchiveFile_C::open(path, true);
        ASSERT_NE(file, nullptr);
        DirHall_C h(file->openDir("hall"));
        bl3dParty::setHall(&h);
        bl3dParty p("party.dat");
        ASSERT_TRUE(p.addMember(named("Borin", 0).release()));
        ASSERT_TRUE(p.addMember(monster("Wolf", CLASS_SUMMONED).release()));
        ASSERT_TRUE(p.addMember(monster("Wolf", CLASS_JOINED).release()));
        ASSERT_TRUE(p.addMember(monster("Wolf", CLASS_SUMMONED).release()));
        EXPECT_STREQ(p.getMember(1)->getName(), "Wolf");
        // A taken name gets the first free numbered suffix, here 2 and then 3.
        EXPECT_STREQ(p.getMember(2)->getName(), "Wolf 2");
        EXPECT_STREQ(p.getMember(3)->getName(), "Wolf 3");

        // An adventurer keeps the name it brings; a monster holding it gives way.
        ASSERT_TRUE(p.addMember(named("Wolf", 5).release()));
        EXPECT_STREQ(p.getMember(4)->getName(), "Wolf");
        EXPECT_STREQ(p.getMember(1)->getName(), "Wolf 4");
        // Two adventurers of one name: the second is refused, untouched.
        auto twin = named("Borin", 1);
        EXPECT_FALSE(p.addMember(twin.get()));
        EXPECT_STREQ(twin->getName(), "Borin");
        // Nor can a member join twice.
        EXPECT_FALSE(p.addMember(p.getMember(0)));
        ASSERT_EQ(p.getCount(), 5);

        ASSERT_TRUE(file->openDir("world")->store(p));
        ASSERT_TRUE(p.lastWriteOk());
        ASSERT_TRUE(file->commit());
        bl3dParty::setHall(nullptr);
    }
    auto file = ArchiveFile_C::open(path, false);
    ASSERT_NE(file, nullptr);
    DirHall_C h(file->openDir("hall"));
    bl3dParty::setHall(&h);
    std::unique_ptr<Storable_C> rec = file->openDir("world")->load("party.dat");
    ASSERT_NE(rec, nullptr);
    auto* back = static_cast<bl3dParty*>(rec.get());
    // The order and names stored are those the party had at save time, including the renamed
    // monster at index 1.
    ASSERT_EQ(back->getCount(), 5);
    const char* names[] = {"Borin", "Wolf 4", "Wolf 2", "Wolf 3", "Wolf"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(back->getMember(i)->getName(), names[i]);
    EXPECT_EQ(back->getMember(4)->rawGold(), 5);
    bl3dParty::setHall(nullptr);
}

// A monster's record goes to the hall under its name: an adventurer
// resting there under that name must never be overwritten by it, whether
// the monster comes in the proper way (renamed on joining) or not (the save
// refuses to store it, and says why).
TEST_F(PartyStoreTest, AMonsterNeverTakesAnAdventurersPlaceInTheHall) {
    auto monster = [](const char* name) {
        return std::make_unique<bl3dPartyChar>(name, CLASS_SUMMONED, RACE_MONSTER, true, ALIGN_NONE, nullptr, nullptr);
    };
    auto file = ArchiveFile_C::open(path, true);
    ASSERT_NE(file, nullptr);
    // This sets the archive's durable flag to false for this test only; nothing is committed here.
    file->setDurable(false);
    DirHandle_C hallDir = file->openDir("hall");
    DirHall_C h(hallDir);
    bl3dParty::setHall(&h);
    // An adventurer rests in the hall under "Wolf" with 1234 gold; restingWolf checks both class
    // and gold to tell it from any monster record under that name.
    ASSERT_TRUE(hallDir->store(static_cast<const Storable_C&>(*named("Wolf", 1234))));
    auto restingWolf = [&] {
        std::unique_ptr<bl3dPartyChar> w = h.loadMember("Wolf");
        return w && w->getClassId() == 0x1 && w->rawGold() == 1234;
    };

    bl3dParty p("party.dat");
    ASSERT_TRUE(p.addMember(named("Borin", 0).release()));
    // Away from the hall's names and the party's alike.
    ASSERT_TRUE(p.addMonster(monster("Wolf").release()));
    // The party holds no "Wolf", yet the hall does, so addMonster still renames.
    EXPECT_STREQ(p.getMember(1)->getName(), "Wolf 2");
    ASSERT_TRUE(hallDir->store(static_cast<const Storable_C&>(*named("Bear", 5))));
    ASSERT_TRUE(p.addMonster(monster("Bear").release()));
    EXPECT_STREQ(p.getMember(2)->getName(), "Bear 2");
    ASSERT_TRUE(p.addMonster(monster("Wolf").release()));
    // Wolf and Wolf 2 are both taken, one in the hall and one in the party.
    EXPECT_STREQ(p.getMember(3)->getName(), "Wolf 3");
    ASSERT_TRUE(p.addMonster(monster("Rat").release()));
    EXPECT_STREQ(p.getMember(4)->getName(), "Rat") << "a free name is kept";
    EXPECT_FALSE(p.addMonster(p.getMember(4))) << "nor can it join twice";
    EXPECT_STREQ(p.getMember(4)->getName(), "Rat");

    DirHandle_C world = file->openDir("world");
    ASSERT_TRUE(world->store(p));
    ASSERT_TRUE(p.lastWriteOk()) << p.lastWriteError();
    EXPECT_TRUE(restingWolf());
    // Stored again, the monsters replace their own records of the last save.
    ASSERT_TRUE(world->store(p));
    ASSERT_TRUE(p.lastWriteOk()) << p.lastWriteError();

    // A monster that came in some other way under the adventurer's name is
    // left out of the hall, and the write says so.
    ASSERT_TRUE(p.addMember(monster("Wolf").release()));
    EXPECT_STREQ(p.getMember(5)->getName(), "Wolf");
    // The return is not checked: the refusal shows in lastWriteOk and lastWriteError.
    world->store(p);
    EXPECT_FALSE(p.lastWriteOk());
    EXPECT_EQ(p.lastWriteError(), "the monster Wolf would replace the adventurer Wolf in the hall");
    EXPECT_TRUE(restingWolf());

    // Sent away, it leaves the adventurer where it was.
    p.removeAt(5);
    ASSERT_TRUE(world->store(p));
    EXPECT_TRUE(p.lastWriteOk()) << p.lastWriteError();
    EXPECT_TRUE(restingWolf());

    // A full party takes no one, and renames no one.
    for (const char* n : {"C", "D", "E"})
        ASSERT_TRUE(p.addMember(named(n, 0).release()));
    // Borin, Wolf 2, Bear 2, Wolf 3 and Rat plus these three make eight.
    ASSERT_EQ(p.getCount(), MAX_PARTY);
    auto late = monster("Wolf");
    EXPECT_FALSE(p.addMonster(late.get()));
    // Refused before any renaming, so the caller's object is unchanged and still owned by late.
    EXPECT_STREQ(late->getName(), "Wolf");
    bl3dParty::setHall(nullptr);
}

// A hall that answers that it holds every name cannot keep a monster from
// joining: the search for a free name ends.
TEST_F(PartyStoreTest, ARenamingEndsWhateverTheHallAnswers) {
    struct HoldsAll : PartyHall_C {
        bool storeMember(const bl3dPartyChar&) override { return true; }
        std::unique_ptr<bl3dPartyChar> loadMember(const char*) override { return nullptr; }
        bool hasEntry(const char*) override { return true; }
    } all;
    bl3dParty::setHall(&all);
    // Clears the hall on every exit, including an ASSERT's early return, since all dies with this
    // scope.
    struct Unset {
        ~Unset() { bl3dParty::setHall(nullptr); }
    } unset;
    bl3dParty p("party.dat");
    // Ownership passes to the party on success; if the ASSERT fails the object leaks, which a test
    // tolerates.
    ASSERT_TRUE(p.addMonster(new bl3dPartyChar("Wolf", CLASS_JOINED, RACE_MONSTER, true, ALIGN_NONE, nullptr, nullptr)));
    EXPECT_STRNE(p.getMember(0)->getName(), "Wolf");
}

TEST_F(PartyStoreTest, DamagedPartyRecordsAreRefused) {
    bl3dParty::setHall(nullptr);
    // No bytes at all; a count past the party's size; a count of two with one name; a name whose
    // 4-byte length (1000) runs past the data.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {9},
        Bytes().u8(2).str("A").b,
        Bytes().u8(1).i32(1000).b,
    };
    for (const auto& b : bad) {
        MemStream_C s;
        fillStream(s, b);
        EXPECT_EQ(bl3dParty::create(RefStr_C("party.dat"), 1, s), nullptr);
    }
    MemStream_C s;
    // With no hall set, the named member cannot be loaded and is skipped like a missing one.
    fillStream(s, Bytes().u8(1).str("Nobody").b);
    std::unique_ptr<Storable_C> p = bl3dParty::create(RefStr_C("party.dat"), 1, s);
    ASSERT_NE(p, nullptr) << "a missing hall leaves an empty party, not a failure";
    EXPECT_EQ(static_cast<bl3dParty*>(p.get())->getCount(), 0);
}

} // namespace

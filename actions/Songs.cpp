/*
 * Runs a bard song from request to end. enqueue builds a SongUse_S from the three context values,
 * and perform sends the request either to start or to one of the two end functions. start checks
 * the instrument, the uses left and the side's world variable, sets that variable, then calls the
 * song's own startOutside or startInCombat. NCBS, NCBSEnd and CBS are the state every function
 * here shares: the end functions read the song's id back from them to find the action and run its
 * undo hook. performSongRequest lets callers reach a song's perform with a use made on the spot,
 * and the four built-in songs below supply their effects.
 */
#include "actions/Songs.h"

#include "actions/ActionEnv.h"
#include "rules/ActionList.h"
#include "actions/Attributes.h"
#include "actions/Targets.h"
#include "actions/WorldMagic.h"
#include "core/TagList.h"
#include "core/TextBuf.h"
#include "platform/Random.h"
#include "rules/Actor.h"
#include "rules/Character.h"
#include "rules/EnemyList.h"
#include "rules/Monster.h"
#include "rules/MonsterList.h"
#include "rules/MonsterType.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/TagKeys.h"

namespace {

// Beasty Skirl's pull on wandering monsters, and its beast in a fight.
constexpr int32_t MONSTER_JOIN_BONUS = 300;
// Looked up in the bestiary twice: by refusedInCombat, so a missing beast is refused with
// narration, and again by startInCombat.
constexpr const char* SKIRL_BEAST = "Wolf";
// Vezivi'v Iroviriva reaches the foes this near in a fight.
constexpr int INTUITION_REACH = 90;

// May be null; endSongOutsideCombatWhenDue returns at once when it is.
TagList_C* worldTags() { return rulesEnv().worldTags(); }

// The playing mark is the song condition among the bard's base conditions.
void setPlaying(bl3dCharacter* who, bool on) {
    if (on)
        who->addBaseConditions(COND_SONG);
    else
        who->clearBaseConditions(COND_SONG);
}

// Every member who plays a song stops.
void silenceParty() {
    // Every playing member is cleared, not only the bard who asked, so no mark outlives the song's
    // world variable.
    for (int i = 0; i < partySize(); ++i) {
        bl3dPartyChar* m = partyMemberAt(i);
        if (m->isPlayingSong())
            setPlaying(m, false);
    }
}

// The modifier every song gives: type 1, keys (0, 0), then the stats anew.
void songModifier(bl3dCharacter* who, int stat, int32_t value, uint32_t ticks) {
    // Callers recompute the stat block themselves, once per creature after all of its modifiers
    // are added.
    who->getStatBlock()->addModifier(stat, value, ticks, MOD_SONG, 0, 0);
}

} // namespace

// A record that is not a song's use casts to null, which perform turns into -1.
SongUse_S* bl3dSong::songUse(ActionUse_S* use) { return dynamic_cast<SongUse_S*>(use); }

// The actor is read only for its creature and is deleted on every path; the target index is
// ignored.
ActionUse_S* bl3dSong::enqueue(bl3dActor* actor, int, int argc, void** argv) {
    bl3dCharacter* who = actor ? actor->getCreature() : nullptr;
    // Too few context values, no creature, or a performer outside the party refuses the use, so a
    // monster never sings.
    if (argc < 3 || !who || !who->isPartyMember()) {
        delete actor;
        return nullptr;
    }
    auto* use = new SongUse_S;
    use->performer = who;
    use->iface = argv[1];
    use->text = contextText(argc, argv, 0);
    // A missing narration buffer becomes the discard buffer, so every later text.set has somewhere
    // to write.
    if (!use->text)
        use->text = &TextBuf_C::discard();
    // The request is read from argv[2]; perform rejects any value other than the four requests.
    use->mode = contextPlainInt(argc, argv, 2, 0);
    delete actor;
    return use;
}

int bl3dSong::perform(ActionUse_S* record) {
    SongUse_S* use = songUse(record);
    if (!use || !use->performer)
        return -1;
    // Only the start requests go through start. The stops call the free functions directly, and
    // only the combat stop needs the performer, for its name.
    switch (use->mode) {
    case SONG_START: return start(*use, false);
    case SONG_START_IN_COMBAT: return start(*use, true);
    case SONG_STOP: return endSongOutsideCombat();
    case SONG_STOP_IN_COMBAT: return endSongInCombat(*use->performer, *use->text);
    default: break;
    }
    return -1;
}

// The order of checks decides the cost. The instrument (3) and the uses left (1) refuse without
// spending anything. After the use is spent, a busy side (2) or the song's own combat refusal (0)
// still stops the song.
int bl3dSong::start(SongUse_S& use, bool inCombat) {
    bl3dCharacter* bard = use.performer;
    TextBuf_C& text = *use.text;
    const char* song = name().c_str();
    const char* who = bard->getName();
    // The bard's instrument part bits are tested together with this song's id to decide whether
    // there is music for it.
    const uint32_t parts = static_cast<uint32_t>(intAttribute(bard, tagkey::Inst));
    if (!actionEnv().bsTest(actionID(), parts)) {
        text.set(inCombat ? "#2%s#0 doesn't have the instrument needed to play %s!"
                          : "%s doesn't have the instrument needed to play %s!",
                 who, song);
        return 3;
    }
    const int32_t uses = intAttribute(bard, tagkey::CurSongs);
    if (uses <= 0) {
        text.set(inCombat ? "#2%s#0 feels a little dry to perform.  Perhaps a cold brew would help?"
                          : "%s feels a little dry to perform.  Perhaps a cold brew would help?",
                 who);
        return 1;
    }
    // The use is spent before anything else can refuse the song.
    setIntAttribute(bard, tagkey::CurSongs, uses - 1);
    // The side picks the world variable that is both checked and set: CBS in a fight, NCBS
    // outside.
    const char* playing = inCombat ? tagkey::CBS : tagkey::NCBS;
    if (worldVar(playing) != 0) {
        text.set("Someone is already playing!  It is the height of rudness to interrupt.");
        return 2;
    }
    // A combat refusal returns 0 before CBS is set, so another bard may still play in this fight.
    if (inCombat && refusedInCombat(use))
        return 0;
    setWorldVar(playing, actionID());
    if (inCombat) {
        startInCombat(use);
    } else {
        // The end is now + 120 + rand % 240, so 120 to 359 ticks ahead. For example, tick 1000 and
        // a roll of 500 give 500 % 240 = 20, so the end is 1140.
        const uint32_t end = rulesEnv().currentTick() + 120 + static_cast<uint32_t>(vell::gameRand() % 240);
        // The stored end is what lets endSongOutsideCombatWhenDue tell this song's event from one
        // left over by an earlier song.
        setWorldVar(tagkey::NCBSEnd, static_cast<int32_t>(end));
        startOutside(use, end);
        actionEnv().queueTimedEvent(EVENT_ID_BARD_SONG, end);
    }
    setPlaying(bard, true);
    actionEnv().playSong(actionID(), parts);
    return 0;
}

// The id is read first so the song's undoOutside can run. An id the master list does not know as a
// song skips the undo but still clears the variables, the music and the marks.
int endSongOutsideCombat() {
    const int32_t id = worldVar(tagkey::NCBS);
    if (id != 0)
        if (auto* song = dynamic_cast<bl3dSong*>(masterActionList.getAction(id)))
            song->undoOutside();
    setWorldVar(tagkey::NCBS, 0);
    setWorldVar(tagkey::NCBSEnd, 0);
    actionEnv().stopSong();
    silenceParty();
    return 0;
}

// Unlike the outside end, CBS is cleared, the music stopped and the party silenced before the
// song's undoInCombat runs.
int endSongInCombat(bl3dCharacter& bard, TextBuf_C& text) {
    text.set("#2%s#0 stops playing.", bard.getName());
    const int32_t id = worldVar(tagkey::CBS);
    setWorldVar(tagkey::CBS, 0);
    actionEnv().stopFightSong();
    silenceParty();
    if (id != 0)
        if (auto* song = dynamic_cast<bl3dSong*>(masterActionList.getAction(id)))
            song->undoInCombat();
    return 0;
}

namespace {

// The first member in party order with the playing mark, or null when nobody plays.
bl3dPartyChar* firstSinger() {
    for (int i = 0; i < partySize(); ++i)
        if (bl3dPartyChar* m = partyMemberAt(i); m->isPlayingSong())
            return m;
    return nullptr;
}

} // namespace

// The context follows enqueue's layout, with the request packed into a pointer. makeEntry is tried
// first and enqueue only when it yields nothing. Each call gets a fresh actor because enqueue
// deletes the one it is given. The use is freed whatever perform returned.
int performSongRequest(bl3dAction& song, bl3dPartyChar& member, TextBuf_C& text, void* iface, SongRequest request) {
    void* context[3] = {&text, iface, reinterpret_cast<void*>(static_cast<intptr_t>(request))};
    ActionUse_S* use = song.makeEntry(new bl3dActor(&member), nullptr, 3, context);
    if (!use)
        use = song.enqueue(new bl3dActor(&member), 0, 3, context);
    if (!use)
        return -1;
    const int r = song.perform(use);
    song.freeEntry(use);
    return r;
}

// Nothing happens without world tags, without a song in NCBS, or before the tick stored in
// NCBSEnd. A leftover event from an earlier song therefore finds the later song's end still ahead.
void endSongOutsideCombatWhenDue() {
    TagList_C* tags = worldTags();
    if (!tags)
        return;
    const int32_t song = worldVar(tagkey::NCBS);
    const uint32_t now = rulesEnv().currentTick();
    if (song == 0 || now < static_cast<uint32_t>(worldVar(tagkey::NCBSEnd)))
        return;
    // With a singer and a known song, the stop goes through the song's perform, whose SONG_STOP
    // lands in endSongOutsideCombat as the direct path does; its text goes to the discard buffer.
    bl3dPartyChar* singer = firstSinger();
    bl3dAction* action = singer ? masterActionList.getAction(song) : nullptr;
    if (dynamic_cast<bl3dSong*>(action))
        performSongRequest(*action, *singer, TextBuf_C::discard(), nullptr, SONG_STOP);
    else
        endSongOutsideCombat();

    // The id read before the stop picks the bit to expire at the current tick, and each case
    // refreshes the view tied to that bit. Beasty Skirl and Proud Mary have no case.
    switch (song) {
    case SONG_DATA_LIGHT:
        expireMagicBits(tags, MAGIC_LIGHT, now, 0x01);
        actionEnv().calcLight();
        break;
    case SONG_TRYLERS_INTUITION:
        expireMagicBits(tags, MAGIC_PERCEPTION, now, 0x01);
        actionEnv().buildPercepPane();
        break;
    case SONG_WALKING_SONG:
        expireMagicBits(tags, MAGIC_ENCOUNTER, now, 0x08);
        actionEnv().calcXC();
        break;
    default: break;
    }
}

// NCBS is read anew for each member. When the first stop ends the song through
// endSongOutsideCombat, the whole party is silenced, and later members fail the playing check.
void endPlayingOutsideCombat(TextBuf_C& text, void* iface) {
    for (int i = 0; i < partySize(); ++i) {
        bl3dPartyChar* m = partyMemberAt(i);
        if (!m->isPlayingSong())
            continue;
        const int32_t playing = worldVar(tagkey::NCBS);
        // The song is looked up in the member's own action list, so a member who does not know it
        // takes the direct end instead.
        bl3dAction* song = playing ? m->actions()->getAction(playing) : nullptr;
        if (song)
            performSongRequest(*song, *m, text, iface, SONG_STOP);
        else if (playing)
            endSongOutsideCombat();
        else
            setPlaying(m, false);
    }
}

void endPlayingInCombat(bl3dPartyChar& member, TextBuf_C& text) {
    const int32_t playing = worldVar(tagkey::CBS);
    // As outside combat, the member's own action list decides between the song's stop request and
    // the direct end.
    bl3dAction* song = playing ? member.actions()->getAction(playing) : nullptr;
    if (song)
        performSongRequest(*song, member, text, nullptr, SONG_STOP_IN_COMBAT);
    else if (playing)
        endSongInCombat(member, text);
    else
        setPlaying(&member, false);
}

// Clears only CBS; the music, the marks and any undo are left to the end functions.
void beginFightWithoutSong() { setWorldVar(tagkey::CBS, 0); }

// --- Beasty Skirl ------------------------------------------------------------------

void bl3dSong_BeastySkirl::startOutside(SongUse_S& use, uint32_t) {
    use.text->set("%s plays %s...", use.performer->getName(), name().c_str());
    // undoOutside subtracts the same constant when the song ends; changing only one side would
    // make MonsterJoin drift with each song.
    setWorldVar(tagkey::MonsterJoin, worldVar(tagkey::MonsterJoin) + MONSTER_JOIN_BONUS);
}

void bl3dSong_BeastySkirl::undoOutside() { setWorldVar(tagkey::MonsterJoin, worldVar(tagkey::MonsterJoin) - MONSTER_JOIN_BONUS); }

bool bl3dSong_BeastySkirl::refusedInCombat(SongUse_S& use) {
    const char* who = use.performer->getName();
    const char* song = name().c_str();
    // The checks run in order: a magic state banning illusions or summoning, a full party, then a
    // missing beast type. The first one that holds narrates and refuses.
    if (worldVar(tagkey::MagState1) & (MAGSTATE_NO_ILLUSIONS | MAGSTATE_NO_SUMMONING)) {
        use.text->set("#2%s#0 tries to sing %s, but nothing happens!\n", who, song);
        return true;
    }
    if (partySize() >= MAX_PARTY) {
        use.text->set("#2%s#0 sings %s, but the party is full!\n", who, song);
        return true;
    }
    if (!actionEnv().findMonsterType(SKIRL_BEAST)) {
        use.text->set("#2%s#0 sings %s, but no beast answers the call!\n", who, song);
        return true;
    }
    return false;
}

void bl3dSong_BeastySkirl::startInCombat(SongUse_S& use) {
    bl3dMonsterType* type = actionEnv().findMonsterType(SKIRL_BEAST);
    // The wolf's expiry attribute is set to 0. If the party does not take it, the creature is
    // deleted here, yet the line still says the song was sung.
    bl3dPartyChar* wolf = type ? type->makePartyChar(true) : nullptr;
    if (wolf) {
        setIntAttribute(wolf, tagkey::MonExpire, 0);
        if (!party || !party->addMonster(wolf))
            delete wolf;
    }
    use.text->set("#2%s#0 sings %s...\n", use.performer->getName(), name().c_str());
}

// --- Proud Mary ----------------------------------------------------------------------

void bl3dSong_ProudMary::startOutside(SongUse_S& use, uint32_t end) {
    // The modifiers last from now to the song's end, so they run out with it; for example, now
    // 1000 and end 1140 give 140 ticks.
    const uint32_t ticks = end - rulesEnv().currentTick();
    for (int i = 0; i < partySize(); ++i) {
        bl3dPartyChar* m = partyMemberAt(i);
        if (m->getGender() != SEX_FEMALE)
            continue;
        songModifier(m, STAT_LK, 2, ticks);
        songModifier(m, STAT_CH, 2, ticks);
        m->getStatBlock()->recompute();
    }
    use.text->set("%s sings %s for the ladies in the party!\n", use.performer->getName(), name().c_str());
}

void bl3dSong_ProudMary::startInCombat(SongUse_S& use) {
    use.text->set("#2%s#0 plays %s...", use.performer->getName(), name().c_str());
    // In combat the modifiers last 10 to 12 ticks.
    const uint32_t ticks = static_cast<uint32_t>(vell::gameRand() % 3 + 10);
    for (int i = 0; i < partySize(); ++i) {
        bl3dPartyChar* m = partyMemberAt(i);
        // Male members get +1 Strength only. Every other member gets +1 on each stat index from
        // STAT_ST through STAT_LK.
        if (m->getGender() == SEX_MALE) {
            songModifier(m, STAT_ST, 1, ticks);
        } else {
            for (int stat = STAT_ST; stat <= STAT_LK; ++stat)
                songModifier(m, stat, 1, ticks);
        }
        m->getStatBlock()->recompute();
    }
}

// --- Vezivi'v Iroviriva ------------------------------------------------------------------

void bl3dSong_TrylersIntuition::startOutside(SongUse_S& use, uint32_t end) {
    use.text->set("%s plays %s...\n", use.performer->getName(), name().c_str());
    extendWorldMagic(MAGIC_PERCEPTION, 0x01, end);
    actionEnv().buildPercepPane();
}

void bl3dSong_TrylersIntuition::startInCombat(SongUse_S& use) {
    const uint32_t ticks = static_cast<uint32_t>(vell::gameRand() % 3 + 10);
    bool reached = false;
    int distance = 0;
    // groupAt fills distance and returns null past the last group, which ends the loop. Groups
    // beyond 90 feet are skipped, and dead monsters in a reached group get no modifier.
    for (int g = 0; bl3dMonsterList* group = enemyList.groupAt(g, &distance); ++g) {
        if (distance > INTUITION_REACH)
            continue;
        reached = true;
        for (uint32_t i = 0; i < group->getSize(); ++i) {
            bl3dMonster* m = group->getMonster(static_cast<int>(i));
            if (m->getCurHP() <= 0)
                continue;
            songModifier(m, STAT_DX, -2, ticks);
            m->getStatBlock()->recompute();
        }
    }
    // The line reports whether any group was within reach, even when all of its monsters were
    // dead.
    use.text->set(reached ? "#2%s#0 sings %s at all who stand against you!\n"
                          : "#2%s#0 sings %s at all who stand against you, but they are all out ouf range!\n",
                  use.performer->getName(), name().c_str());
}

// --- Walking Song ----------------------------------------------------------------------------

void bl3dSong_WalkingSong::startOutside(SongUse_S& use, uint32_t end) {
    extendWorldMagic(MAGIC_ENCOUNTER, 0x08, end);
    actionEnv().calcXC();
    use.text->set("%s sings %s...\n", use.performer->getName(), name().c_str());
}

void bl3dSong_WalkingSong::startInCombat(SongUse_S& use) {
    use.text->set("#2%s#0 plays %s...", use.performer->getName(), name().c_str());
    // The song holds the mist bit while it plays ("CBS", see WorldMagic.h);
    // the bit's expiry stays the mist spells' own.
    setWorldVar(tagkey::XCState, worldVar(tagkey::XCState) | XC_MIST);
    actionEnv().calcXC();
}

void bl3dSong_WalkingSong::undoInCombat() {
    // The song no longer holds the bit: it goes unless a mist spell's end
    // lies ahead.
    expireMagicBits(worldTags(), MAGIC_ENCOUNTER, rulesEnv().currentTick(), XC_MIST);
    actionEnv().calcXC();
}

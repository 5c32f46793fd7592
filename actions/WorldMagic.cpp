/*
 * Holds the four magic families as static tables and switches their bits on or off in a tag list.
 * raiseMagicBits and expireMagicBits each read the family's variable once, change the bits named
 * in the call and write the variable back. Each bit's end is kept in its own expiry variable.
 * extendWorldMagic applies raiseMagicBits to the world's tags and queues the family's event only
 * when some end moved later.
 */
#include "actions/WorldMagic.h"

#include "actions/ActionEnv.h"
#include "actions/Attributes.h"
#include "actions/Songs.h"
#include "core/TagList.h"
#include "rules/RulesEnv.h"
#include "rules/TagKeys.h"

#include <iterator>

namespace {

const MagicBit_S LIGHT_BITS[] = {
    {0x01, tagkey::MagExp11}, {0x02, tagkey::MagExp12}, {0x04, tagkey::MagExp13}, {0x08, tagkey::MagExp14},
    {0x10, tagkey::MagExp15}, {0x20, tagkey::MagExp16}, {0x40, tagkey::MagExp17},
};
const MagicBit_S PERCEPTION_BITS[] = {
    {0x01, tagkey::MagExp21}, {0x02, tagkey::MagExp22}, {0x04, tagkey::MagExp23}, {0x08, tagkey::MagExp24}, {0x10, tagkey::MagExp25},
};
const MagicBit_S STATE_BITS[] = {
    {0x01, tagkey::MagExp31}, {0x02, tagkey::MagExp32}, {0x04, tagkey::MagExp33}, {0x08, tagkey::MagExp34},
    {0x10, tagkey::MagExp35}, {0x20, tagkey::MagExp36}, {0x40, tagkey::MagExp37}, {0x80, tagkey::MagExp38},
};
const MagicBit_S ENCOUNTER_BITS[] = {
    {0x02, tagkey::MagExp41}, {0x04, tagkey::MagExp42}, {0x08, tagkey::MagExp43},
};

// Indexed by MagicFamily, so the rows follow the enum's order; each row's event is the one
// extendWorldMagic queues.
const MagicFamily_S FAMILIES[MAGIC_FAMILY_COUNT] = {
    {tagkey::MagLt1, 9010, LIGHT_BITS, static_cast<int>(std::size(LIGHT_BITS))},
    {tagkey::Percep1, 9011, PERCEPTION_BITS, static_cast<int>(std::size(PERCEPTION_BITS))},
    {tagkey::MagState1, 9012, STATE_BITS, static_cast<int>(std::size(STATE_BITS))},
    {tagkey::XCState, 9013, ENCOUNTER_BITS, static_cast<int>(std::size(ENCOUNTER_BITS))},
};

// The bits of the family that a song playing in the fight holds whatever
// their expiry.
int32_t heldBySong(TagList_C* tags, MagicFamily family) {
    // Only the encounter family has a holder: while "CBS" names the Walking Song, the mist bit is
    // kept.
    if (family == MAGIC_ENCOUNTER && intAttribute(tags, tagkey::CBS) == SONG_WALKING_SONG)
        return XC_MIST;
    return 0;
}

} // namespace

const MagicFamily_S& magicFamily(MagicFamily family) {
    // A family outside 0..3 falls back to the light family's row.
    const int i = family >= 0 && family < MAGIC_FAMILY_COUNT ? family : 0;
    return FAMILIES[i];
}

bool raiseMagicBits(TagList_C* tags, MagicFamily family, int32_t bits, uint32_t until) {
    if (!tags)
        return false;
    const MagicFamily_S& f = magicFamily(family);
    int32_t value = intAttribute(tags, f.variable);
    bool raised = false;
    for (int i = 0; i < f.count; ++i) {
        const MagicBit_S& b = f.bits[i];
        if (!(bits & b.bit))
            continue;
        value |= b.bit;
        // Unsigned compare. With an expiry of 100 and until 90, the expiry stays 100 and the bit
        // does not count as raised, but the bit is still switched on.
        if (static_cast<uint32_t>(intAttribute(tags, b.expiry)) < until) {
            setIntAttribute(tags, b.expiry, static_cast<int32_t>(until));
            raised = true;
        }
    }
    setIntAttribute(tags, f.variable, value);
    return raised;
}

int32_t expireMagicBits(TagList_C* tags, MagicFamily family, uint32_t now, int32_t mask) {
    if (!tags)
        return 0;
    const MagicFamily_S& f = magicFamily(family);
    int32_t value = intAttribute(tags, f.variable);
    // Bits the song holds are taken out of the mask, so they stay on whatever their expiry.
    mask &= ~heldBySong(tags, family);
    for (int i = 0; i < f.count; ++i) {
        const MagicBit_S& b = f.bits[i];
        if ((mask & b.bit) && static_cast<uint32_t>(intAttribute(tags, b.expiry)) <= now)
            value &= ~b.bit;
    }
    setIntAttribute(tags, f.variable, value);
    return value;
}

bool extendWorldMagic(MagicFamily family, int32_t bits, uint32_t until) {
    // The event is queued only when some expiry moved later; a bit already lasting past `until`
    // queues nothing.
    if (!raiseMagicBits(rulesEnv().worldTags(), family, bits, until))
        return false;
    actionEnv().queueTimedEvent(magicFamily(family).expiryEvent, until);
    return true;
}

// The fight's order entry: each living member in turn is asked for one
// order, which becomes a use of the action at once (kept in selAct and
// selActArg of its slot) with its target (charTarget). After the last one
// the fight asks "Begin combat?". Joined monsters choose through their
// combat AI as their turn comes, without a screen.
#include "events/Event_4000.h"

#include "actions/Attributes.h"
#include "actions/CombatAI.h"
#include "actions/Songs.h"
#include "actions/Spell.h"
#include "actions/Spells.h"
#include "actions/Targets.h"
#include "core/MemberKeys.h"
#include "core/ModalLoop.h"
#include "core/ScrollList.h"
#include "core/ScrollPane.h"
#include "core/TagList.h"
#include "rules/Action.h"
#include "rules/ActionList.h"
#include "rules/Actor.h"
#include "rules/EnemyList.h"
#include "rules/Item.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/RulesEnv.h"
#include "rules/TagKeys.h"
#include "screens/CharView.h"
#include "screens/CombatScreen.h"
#include "screens/InvChooser.h"
#include "world/ListKeys.h"
#include "world/PaneText.h"
#include "world/Interface.h"

#include <cstdio>
#include <cstring>

namespace {

// Members with an index below this may always attack; the rest need a bow or thrown weapon in the
// right hand.
constexpr int FRONT_RANKS = 4;
// The number bits by which a bard song is known.
constexpr uint32_t SONG_NUMBER_BITS = 0xb000;
// The number of slots scanned when a chooser index is mapped to a slot.
constexpr int SLOT_COUNT_ALL = 20;
// A typed spell code holds at most this many letters.
constexpr int MAX_CODE = 4;

// True when either enemy target bit is set.
bool enemyKind(const bl3dAction* a) { return (a->targetKind() & (TARGET_ONE_ENEMY | TARGET_ENEMY_GROUP)) != 0; }

// Groups are counted from index 0 until groupAt returns null.
int groupCount()
{
    int n = 0;
    while (enemyList.groupAt(n))
        ++n;
    return n;
}

// Not the names a member's skill list leaves out: its own combat moves.
bool isPlainMove(const bl3dAction* a)
{
    static const char* const moves[] = {"Attack", "Defend", "Advance", "EquipItem", "Retreat"};
    for (const char* name : moves)
        if (std::strcmp(a->name().c_str(), name) == 0)
            return true;
    return false;
}

void counterKey(const bl3dAction* a, char (&key)[16])
{
    // The action id becomes an eight-digit hex key in the member's tag list; id 255 gives
    // "0x000000ff". Eleven characters and the terminator fit in 16.
    std::snprintf(key, sizeof key, "0x%08x", static_cast<unsigned>(a->actionID()));
}

} // namespace

bl3dPartyChar* Event_4000_C::member() const
{
    // Null without a party or when curMember_ is out of range. An index past the last member marks
    // every order as taken.
    if (!party || curMember_ < 0 || curMember_ >= party->getCount())
        return nullptr;
    return party->getMember(curMember_);
}

void Event_4000_C::clearEntry()
{
    // "_" is the cursor shown after the typed text.
    std::strcpy(entry_, "_");
    entryLen_ = 0;
}

void Event_4000_C::typeEntry(char c, int max)
{
    // Letters beyond max are dropped. The cursor is kept after the text, so typing A then B gives
    // "AB_" with length 2.
    if (entryLen_ >= max)
        return;
    entry_[entryLen_++] = c;
    entry_[entryLen_] = '_';
    entry_[entryLen_ + 1] = 0;
    vell::pushRedraw();
}

void Event_4000_C::eraseEntry()
{
    // Erasing moves the cursor back over the last letter; nothing happens on an empty entry.
    if (entryLen_ == 0)
        return;
    --entryLen_;
    entry_[entryLen_] = '_';
    entry_[entryLen_ + 1] = 0;
    vell::pushRedraw();
}

bool Event_4000_C::canAttack(const bl3dPartyChar& m) const
{
    // The test goes by curMember_, the position of the member whose turn it is.
    if (curMember_ < FRONT_RANKS)
        return true;
    const bl3dItem* right = m.getSlotItem(SLOT_RT_HAND);
    return right && (right->isBow() || right->isThrown());
}

// --- whose turn ------------------------------------------------------------------------

void Event_4000_C::beginTurn()
{
    // Joined monsters choose for themselves, one after the other; a choice
    // made before the player went back past them is released first.
    for (bl3dPartyChar* m = member(); m && m->getCurHP() > 0 && m->isJoinedMonster(); m = member()) {
        // A use is freed only when both the action and its use exist.
        if (selAct_[curMember_] && selActArg_[curMember_])
            selAct_[curMember_]->freeEntry(selActArg_[curMember_]);
        selAct_[curMember_] = nullptr;
        selActArg_[curMember_] = nullptr;
        // A joined monster without a combat AI is left with no order.
        if (bl3dCombatAI* ai = m->getCombatAI())
            ai->enqueuePartySide(&selAct_[curMember_], &selActArg_[curMember_], m, &round_->text());
        ++curMember_;
    }
    const bl3dPartyChar* m = member();
    // Only a living member gets its extras reset.
    if (m && m->getCurHP() > 0)
        selExtra_[curMember_] = OrderExtra_S{};
    // A member with no HP, or no member at all, ends order entry at "Begin combat?".
    setState(m && m->getCurHP() > 0 ? MEMBER_TURN : BEGIN_COMBAT);
}

void Event_4000_C::nextMember()
{
    ++curMember_;
    beginTurn();
}

void Event_4000_C::back()
{
    if (curMember_ <= 0)
        return;
    // Joined monsters are stepped over, since beginTurn has them choose again. If only monsters
    // come before, nothing changes.
    int k = curMember_ - 1;
    while (k >= 0 && party->getMember(k)->isJoinedMonster())
        --k;
    if (k < 0)
        return;
    curMember_ = k;
    // The earlier use is freed and its extras cleared; selAct_ stays until a new order replaces
    // it.
    if (selAct_[k] && selActArg_[k])
        selAct_[k]->freeEntry(selActArg_[k]);
    selActArg_[k] = nullptr;
    selExtra_[k] = OrderExtra_S{};
    setState(MEMBER_TURN);
}

void Event_4000_C::view(int sym)
{
    if (bl3dPartyChar* m = memberForKey(sym)) {
        // A member key opens that member's sheet without editing, then the fight redraws.
        CharView_C::run(m, iface_, false);
        vell::pushRedraw();
    }
}

// --- making the uses -----------------------------------------------------------------

ActionUse_S* Event_4000_C::makeUse(bl3dAction* act, bl3dPartyChar& m, bool item, void* target, int index, int argc,
                                   void** argv)
{
    // Each call makes a new actor: an item actor bound to itemSlot_ for an item, otherwise a plain
    // one.
    auto actor = [&]() -> bl3dActor* { return item ? new bl3dItemActor(&m, itemSlot_) : new bl3dActor(&m); };
    void* context[3] = {&round_->text(), &groupDistance_, &noSquare_};
    // With no argv from the caller, the default context is built. groupDistance_ is set to 0 and
    // then filled in by asEnemyGroup when the target is a group.
    if (!argv) {
        groupDistance_ = 0;
        asEnemyGroup(target, &groupDistance_);
        argv = context;
        argc = orderContextCount(act, item, target);
    }
    // makeEntry is tried first. If it yields nothing, enqueue is called with the index and a
    // second, new actor.
    if (ActionUse_S* use = act->makeEntry(actor(), target, argc, argv))
        return use;
    return act->enqueue(actor(), index, argc, argv);
}

int Event_4000_C::orderContextCount(const bl3dAction* act, bool item, void* target)
{
    // An order at an enemy group hands its action the narration buffer and
    // the group's distance, so that a skill or spell of shorter range is
    // refused as out of range; an item's power used on a member or on
    // nobody, the buffer and a distance of 0; any other order the buffer
    // alone. A spell that asks for more values gets them (Push Foes and
    // Draw Foes three, the Spell Compiler two; none of them reads more than
    // the buffer): with fewer it would queue nothing, and the member's order
    // would come to nothing without a word.
    return contextCountFor(act, item || asEnemyGroup(target) ? 2 : 1);
}

void Event_4000_C::queue(bool item, void* target, int index)
{
    bl3dPartyChar* m = member();
    // Without a member or a chosen action nothing is queued and the turn does not move on.
    if (!m || !selAct_[curMember_])
        return;
    selActArg_[curMember_] = makeUse(selAct_[curMember_], *m, item, target, index);
    // -1 marks an order that uses no item.
    selExtra_[curMember_].itemSlot = item ? itemSlot_ : -1;
    // A null target leaves any earlier target of this slot in place.
    if (target)
        charTarget_[curMember_] = target;
    nextMember();
}

ActionUse_S* Event_4000_C::rankUse(bl3dAction* move, bl3dPartyChar& m, int32_t ranks)
{
    // The ranks travel as the context's second value itself.
    void* context[2] = {&round_->text(), reinterpret_cast<void*>(static_cast<intptr_t>(ranks))};
    // A rank move has no target and index 0.
    return makeUse(move, m, false, nullptr, 0, 2, context);
}

bool Event_4000_C::spendDailyUse(bl3dPartyChar& m, const bl3dAction* skill)
{
    char key[16];
    counterKey(skill, key);
    TagList_C* attrs = m.getTagList();
    // A skill with no counter has no daily limit. One with no uses left gives false and spends
    // nothing.
    if (!attrs->hasKey(key))
        return true;
    if (!attrs->hasAmtLeft(key))
        return false;
    attrs->useCounter(key);
    return true;
}

void Event_4000_C::queueOnGroup(bool item)
{
    // With more than one group the player picks one; with one, or none, group 0 is queued as it
    // stands.
    if (groupCount() > 1) {
        setState(item ? ITEM_GROUP : CHOOSE_GROUP);
        return;
    }
    queue(item, enemyList.groupAt(0), 0);
}

void Event_4000_C::queueSong(int32_t request)
{
    bl3dPartyChar* m = member();
    bl3dAction* song = selAct_[curMember_];
    if (m && song) {
        // A song's context is the narration buffer, the interface and the start or stop request.
        void* context[3] = {&round_->text(), iface_, reinterpret_cast<void*>(static_cast<intptr_t>(request))};
        selActArg_[curMember_] = makeUse(song, *m, false, nullptr, 0, 3, context);
    }
    // The turn moves on even without a member or song. So 'e' with no song playing leaves the
    // member without an order.
    nextMember();
}

// --- keys ---------------------------------------------------------------------------------

void Event_4000_C::orderKey(int sym)
{
    bl3dPartyChar* m = member();
    // With no member left, MEMBER_TURN becomes "Begin combat?" and other states ignore keys.
    if (!m) {
        if (state_ == MEMBER_TURN)
            setState(BEGIN_COMBAT);
        return;
    }
    switch (state_) {
    case MEMBER_TURN: memberTurnKey(*m, sym); return;
    case CHOOSE_GROUP:
    case ITEM_GROUP: groupKey(sym); return;
    case WEAPON_LIST:
    case SKILL_LIST:
    case SPELL_LIST:
    case SONG_LIST: listKey(*m, sym); return;
    case RANK_CHOICE:
        if (sym == 'a' || sym == 'r') {
            selAct_[curMember_] = CombatRound_C::ownAction(*m, sym == 'a' ? ACTION_ADVANCE : ACTION_RETREAT);
            clearEntry();
            setState(RANK_COUNT);
        } else if (sym == SDLK_ESCAPE) {
            setState(MEMBER_TURN);
        }
        return;
    case RANK_COUNT: rankKey(*m, sym); return;
    case NO_RESERVE:
    case NO_SKILLS:
    case UNKNOWN_SPELL:
    case NOT_IN_COMBAT:
        // These four message states return to the order menu on SPACE.
        if (sym == SDLK_SPACE)
            setState(MEMBER_TURN);
        return;
    case SPELL_CODE: spellCodeKey(*m, sym); return;
    case SPELL_TARGET:
    case ITEM_TARGET:
        if (sym == SDLK_ESCAPE) {
            setState(MEMBER_TURN);
        } else if (bl3dPartyChar* target = memberForKey(sym)) {
            // The target's slot goes along as the index.
            queue(state_ == ITEM_TARGET, target, memberSlotOfKey(sym));
        }
        return;
    case SPELL_DESCRIPTION:
        if (sym == SDLK_ESCAPE)
            setState(SPELL_LIST);
        return;
    default: return;
    }
}

void Event_4000_C::memberTurnKey(bl3dPartyChar& m, int sym)
{
    // Member keys view a sheet before any other test, even for a singing bard.
    if (memberSlotOfKey(sym) >= 0) {
        view(sym);
        return;
    }
    if (sym == '-') {
        back();
        return;
    }
    // A member playing a song may only continue ('c', no order) or end the song ('e').
    if (m.isPlayingSong()) {
        if (sym == 'c') {
            selAct_[curMember_] = nullptr;
            selActArg_[curMember_] = nullptr;
            nextMember();
        } else if (sym == 'e') {
            // The CBS world variable holds the song being played; 0 leaves no action, so queueSong
            // queues nothing.
            const int32_t playing = worldVar(tagkey::CBS);
            selAct_[curMember_] = playing ? CombatRound_C::ownAction(m, playing) : nullptr;
            selActArg_[curMember_] = nullptr;
            queueSong(SONG_STOP_IN_COMBAT);
        }
        return;
    }
    // A member with a condition in NO_ORDER can only pass, with SPACE.
    if (m.getConditions() & NO_ORDER) {
        if (sym == SDLK_SPACE) {
            selAct_[curMember_] = nullptr;
            selActArg_[curMember_] = nullptr;
            nextMember();
        }
        return;
    }
    orderMenuKey(m, sym);
}

void Event_4000_C::orderMenuKey(bl3dPartyChar& m, int sym)
{
    switch (sym) {
    case 'a':
        // A member who may not attack has the key ignored, with no message.
        if (!canAttack(m))
            return;
        selAct_[curMember_] = CombatRound_C::ownAction(m, ACTION_ATTACK);
        queueOnGroup(false);
        return;
    case 'd': {
        selAct_[curMember_] = CombatRound_C::ownAction(m, ACTION_DEFEND);
        if (bl3dAction* d = selAct_[curMember_]) {
            void* context[1] = {&round_->text()};
            // Defend is queued at once with only the narration buffer and no target.
            selActArg_[curMember_] = d->enqueue(new bl3dActor(&m), 0, 1, context);
        }
        nextMember();
        return;
    }
    case 'c':
        if (!m.isClass(CLASS_CASTERS))
            return;
        clearEntry();
        setState(SPELL_CODE);
        return;
    case 'p':
        if (!m.isClass(CLASS_BARD))
            return;
        newList();
        // Lines are picked by SONG_NUMBER_BITS; listKey then accepts only actions with
        // ACTION_BARD_SONG.
        for (const ActionNode_S* n = m.actions()->head(); n; n = n->next)
            if (n->action && (static_cast<uint32_t>(n->action->actionID()) & SONG_NUMBER_BITS))
                scrollList_->addLine(n->action->name().c_str(), n->action->actionID(), true);
        setState(SONG_LIST);
        return;
    case 'u':
        buildSkillList(m);
        // An empty skill list shows the "no skills" message.
        setState(scrollList_->getNumLines() > 0 ? SKILL_LIST : NO_SKILLS);
        return;
    case 'r': {
        newList();
        // Only the item in the ready slot is offered, with SLOT_READY as its value.
        if (const bl3dItem* ready = m.getSlotItem(SLOT_READY)) {
            RefStr_C name;
            ready->getDisplayName(name);
            scrollList_->addLine(name.c_str(), SLOT_READY, true);
        }
        setState(scrollList_->getNumLines() > 0 ? WEAPON_LIST : NO_RESERVE);
        return;
    }
    case 'e': {
        selAct_[curMember_] = CombatRound_C::ownAction(m, ACTION_EQUIP_ITEM);
        if (bl3dAction* equip = selAct_[curMember_]) {
            // The player arranges the member's items on the character sheet now.
            void* itemArg[5] = {iface_, &m, &round_->text(), nullptr, nullptr};
            selActArg_[curMember_] = equip->enqueue(new bl3dActor(&m), 0, 5, itemArg);
        }
        nextMember();
        return;
    }
    case 'i': itemOrder(m); return;
    case 'o': setState(RANK_CHOICE); return;
    default: return;
    }
}

void Event_4000_C::groupKey(int sym)
{
    if (sym == SDLK_ESCAPE) {
        selAct_[curMember_] = nullptr;
        setState(MEMBER_TURN);
        return;
    }
    // Keys 'a' to 'h' pick one of up to eight groups; a group that does not exist is ignored.
    if (sym < 'a' || sym > 'h')
        return;
    const int index = sym - 'a';
    if (bl3dMonsterList* group = enemyList.groupAt(index))
        queue(state_ == ITEM_GROUP, group, index);
}

void Event_4000_C::listKey(bl3dPartyChar& m, int sym)
{
    ScrollList_C* list = scrollList_.get();
    // Movement keys come first, redrawing the list.
    if (moveListByKey(list, sym, true)) {
        vell::pushRedraw();
        return;
    }
    if (sym == SDLK_ESCAPE) {
        setState(MEMBER_TURN);
        return;
    }
    if (state_ == SPELL_LIST && sym == 'd') {
        if (list && list->selected() >= 0) {
            // The selected spell is looked up by id in actions2 for its description.
            buildSpellDescription(m.actions2()->getAction(list->selectedValue()));
            setState(SPELL_DESCRIPTION);
        }
        return;
    }
    if (sym != SDLK_RETURN || !list || list->selected() < 0)
        return;
    const int32_t value = list->selectedValue();
    switch (state_) {
    case WEAPON_LIST:
        // Readying the weapon queues no order; the member goes back to the menu to choose one.
        m.readyItem(value);
        setState(MEMBER_TURN);
        return;
    case SKILL_LIST: chooseSkill(m, m.actions()->getAction(value)); return;
    case SPELL_LIST: chooseSpell(m.actions2()->getAction(value)); return;
    case SONG_LIST: {
        // The list goes by the song numbers, which a bard's own skills of
        // the higher levels share: such a line is no song to start.
        bl3dAction* song = m.actions()->getAction(value);
        if (!song || !(static_cast<uint32_t>(song->actionID()) & ACTION_BARD_SONG))
            return;
        selAct_[curMember_] = song;
        queueSong(SONG_START_IN_COMBAT);
        return;
    }
    default: return;
    }
}

void Event_4000_C::rankKey(bl3dPartyChar& m, int sym)
{
    // One digit from 1 to 9; after it, further digits are ignored.
    if (sym >= '1' && sym <= '9') {
        if (entryLen_ == 0)
            typeEntry(static_cast<char>(sym), 1);
    } else if (sym >= SDLK_KP1 && sym <= SDLK_KP9) {
        // Keypad digits map to the same characters, so KP3 gives '3'.
        if (entryLen_ == 0)
            typeEntry(static_cast<char>('1' + (sym - SDLK_KP1)), 1);
    } else if (sym == SDLK_BACKSPACE || sym == SDLK_DELETE) {
        eraseEntry();
    } else if (sym == SDLK_ESCAPE) {
        setState(MEMBER_TURN);
    } else if (sym == SDLK_RETURN) {
        bl3dAction* move = selAct_[curMember_];
        // Enter with nothing typed gives 0 ranks; "3_" gives 3. The move is queued either way.
        const int32_t ranks = entryLen_ > 0 ? entry_[0] - '0' : 0;
        if (move)
            selActArg_[curMember_] = rankUse(move, m, ranks);
        selExtra_[curMember_].ranks = ranks;
        nextMember();
    }
}

void Event_4000_C::spellCodeKey(bl3dPartyChar& m, int sym)
{
    // Letters are uppercased, so 'q' types 'Q'; other characters are ignored.
    if (sym >= 'a' && sym <= 'z') {
        typeEntry(static_cast<char>(sym - 'a' + 'A'), MAX_CODE);
    } else if (sym == SDLK_BACKSPACE || sym == SDLK_DELETE) {
        eraseEntry();
    } else if (sym == SDLK_TAB) {
        newList();
        // TAB lists every action in actions2, for picking by name.
        for (const ActionNode_S* n = m.actions2()->head(); n; n = n->next)
            if (n->action)
                scrollList_->addLine(n->action->name().c_str(), n->action->actionID(), true);
        setState(SPELL_LIST);
    } else if (sym == SDLK_ESCAPE) {
        setState(MEMBER_TURN);
    } else if (sym == SDLK_RETURN && entryLen_ > 0) {
        // The code is cut at the typed length, so the cursor is left out.
        const std::string code(entry_, static_cast<size_t>(entryLen_));
        chooseSpell(m.actions2()->getSpellByCode(code.c_str()));
    }
}

void Event_4000_C::chooseSpell(bl3dAction* spell)
{
    // selAct_ is set even for null. The tests run in order: unknown, not for combat, enemy, one
    // member, and lastly a use with no target.
    selAct_[curMember_] = spell;
    if (!spell) {
        setState(UNKNOWN_SPELL);
    } else if (static_cast<uint32_t>(spell->actionID()) & ACTION_NOT_IN_COMBAT) {
        setState(NOT_IN_COMBAT);
    } else if (enemyKind(spell)) {
        queueOnGroup(false);
    } else if (spell->targetKind() & TARGET_ONE_MEMBER) {
        setState(SPELL_TARGET);
    } else {
        queue(false, nullptr, 0);
    }
}

void Event_4000_C::chooseSkill(bl3dPartyChar& m, bl3dAction* skill)
{
    selAct_[curMember_] = skill;
    // A null skill leaves the state as it is.
    if (!skill)
        return;
    spendDailyUse(m, skill); // the list offers only skills with uses left
    if (enemyKind(skill))
        queueOnGroup(false);
    else if (skill->targetKind() & TARGET_ONE_MEMBER)
        setState(SPELL_TARGET);
    else if (skill->targetKind() & TARGET_EVIL_FOES)
        queue(false, &m, curMember_);
    else
        queue(false, nullptr, 0);
}

void Event_4000_C::itemOrder(bl3dPartyChar& m)
{
    InvChooser_C chooser(&m, &combatChooserRedraw);
    const int chosen = chooser.run(iface_, false, false);
    vell::pushRedraw();
    // A negative choice means the chooser was left, and no order is made.
    if (chosen < 0)
        return;
    int slot = -1;
    // The chosen index counts only filled slots. With items in slots 0, 3 and 5, choice 2 gives
    // slot 5; a choice past the last filled slot gives -1.
    for (int s = 0, filled = 0; s < SLOT_COUNT_ALL; ++s)
        if (m.getSlotItem(s) && filled++ == chosen) {
            slot = s;
            break;
        }
    if (slot < 0) {
        paneMessage(*iface_, "The item must be equipped to be used.", &combatChooserRedraw);
        return;
    }
    // itemSlot_ must be set before makeUse, whose item actor reads it.
    itemSlot_ = slot;
    bl3dAction* act = m.getSlotItem(slot)->getAction();
    selAct_[curMember_] = act;
    if (!act) {
        paneMessage(*iface_, "The selected item doesn't do anything.", &combatChooserRedraw);
        return;
    }
    // For items the one-member test comes before the enemy test, the reverse of spells.
    if (act->targetKind() & TARGET_ONE_MEMBER)
        setState(ITEM_TARGET);
    else if (enemyKind(act))
        queueOnGroup(true);
    else
        queue(true, nullptr, 0);
}

// --- lists and panes ---------------------------------------------------------------

void Event_4000_C::newList()
{
    PaneText_C pane(*iface_);
    // A new list replaces the old one and its selection, spanning from the fourth line to the
    // third from the bottom.
    scrollList_ = std::make_unique<ScrollList_C>(&iface_->text(), pane.left(), pane.right(), pane.lineY(4),
                                                 pane.lineY(-3));
}

void Event_4000_C::buildSkillList(bl3dPartyChar& m)
{
    newList();
    TagList_C* attrs = m.getTagList();
    for (const ActionNode_S* n = m.actions()->head(); n; n = n->next) {
        const bl3dAction* a = n->action;
        // Songs have their own list; a skill for outside a fight is no order.
        if (!a || isPlainMove(a) || (static_cast<uint32_t>(a->actionID()) & (ACTION_BARD_SONG | ACTION_NOT_IN_COMBAT)))
            continue;
        char key[16];
        counterKey(a, key);
        // Skills with a counter and no uses left are dropped; skills without a counter are always
        // listed.
        if (attrs->hasKey(key) && !attrs->hasAmtLeft(key))
            continue;
        scrollList_->addLine(a->name().c_str(), a->actionID(), true);
    }
}

void Event_4000_C::buildSpellDescription(bl3dAction* spell)
{
    // A null spell leaves the old pane as it was.
    if (!spell)
        return;
    PaneText_C pane(*iface_);
    scrollPane_ = std::make_unique<ScrollPane_C>(0, pane.left(), pane.right(), pane.lineY(1), pane.lineY(-3));
    const CommonInterface_C* text = &iface_->text();
    scrollPane_->addText(spell->name().c_str(), text);
    static const char* const schools[] = {"Magician", "Thaumaturg.", "Illusionist", "Summoner", "Warlock", "Pale Claw"};
    const char* kind = "Other";
    // School 1 to 6 indexes the table from 0, so school 3 gives "Illusionist". That holds only
    // when the first class test passes. The other class tests run in order and the first match
    // wins; with none, "Other" stays.
    if (spell->isForClass(0x100) && spell->school() >= 1 && spell->school() <= 6)
        kind = schools[spell->school() - 1];
    else if (spell->isForClass(0x20))
        kind = "Paladin";
    else if (spell->isForClass(0x200))
        kind = "Geomancer";
    else if (spell->isForClass(0x800))
        kind = "Aeromancer";
    else if (spell->isForClass(0x400))
        kind = "Hydromancer";
    else if (spell->isForClass(0x1000))
        kind = "Pyromancer";
    else if (spell->isForClass(0x2000))
        kind = "Isomancer";
    // An action that is not a bl3dSpell shows an empty code and a cost of 0.
    const auto* asSpell = dynamic_cast<const bl3dSpell*>(spell);
    char line[160];
    std::snprintf(line, sizeof line, "%s (Lvl: %d)", kind, static_cast<int>(spell->getLevel()));
    scrollPane_->addText(line, text);
    std::snprintf(line, sizeof line, "Code: %s", asSpell ? asSpell->code() : "");
    scrollPane_->addText(line, text);
    std::snprintf(line, sizeof line, "Cost: %d", asSpell ? static_cast<int>(asSpell->spCost()) : 0);
    scrollPane_->addText(line, text);
    if (spell->range() != 0)
        std::snprintf(line, sizeof line, "Range: %d'\n\n", static_cast<int>(spell->range()));
    else
        std::snprintf(line, sizeof line, "\n");
    scrollPane_->addText(line, text);
    scrollPane_->addText(spell->description().c_str(), text);
}

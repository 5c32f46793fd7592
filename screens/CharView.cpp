// The character sheet's life cycle and keys: run, the equipment trial and
// the key handler of every page.
#include "screens/CharView.h"
#include "world/ListKeys.h"

#include "actions/Spell.h"
#include "core/GameConfig.h"
#include "core/MemberKeys.h"
#include "core/ModalLoop.h"
#include "core/PtrList.h"
#include "rules/Item.h"
#include "rules/ItemCreate.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "screens/CharSheetText.h"
#include "screens/CharViewScreen.h"
#include "screens/CreateItem.h"
#include "screens/InvLines.h"
#include "rules/Inventory.h"
#include "world/PaneText.h"
#include "world/Interface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

// A single function-local static, built on first use, is shared by every CharView_C call and by
// the message-box redraw. Its fields outlive each run, so open must set them again before each
// use.
CharViewScreen_C& charViewScreen()
{
    static CharViewScreen_C screen;
    return screen;
}

// With no member this is false. Otherwise it scans the itemCreate table and returns true at the
// first kind for which the member's create ability is nonzero. An empty table gives false.
bool CharViewScreen_C::hasCreateGift() const
{
    if (!member)
        return false;
    for (const ItemCreate_S& kind : itemCreate)
        if (member->getCreateAbility(&kind) != 0)
            return true;
    return false;
}

// The lists are left alone here: charView builds the inventory list straight after, and the
// summary page builds it on 'i'. changed starts false, so a trial's outcome reflects only the keys
// of this session.
void CharViewScreen_C::open(bl3dPartyChar* pc, Interface_C* iface, bool edit, bool inTrial, int state)
{
    member = pc;
    iface_ = iface;
    allowEdit = edit;
    trial = inTrial;
    changed = false;
    state_ = state;
}

// Clearing member makes isOpen false, so CharView_C::key and drawMemberPicture do nothing until
// the next open. iface_ is kept. The three owned lists are freed here.
void CharViewScreen_C::close()
{
    trial = false;
    member = nullptr;
    invList.reset();
    spellList.reset();
    detail.reset();
}

void CharViewScreen_C::run()
{
    // The loop runs until the state is 0. The upper-left picture that the pages drew is then taken
    // down, before the caller closes the sheet.
    runLoop(false);
    iface_->clearULPic();
}

void CharViewScreen_C::rebuildInvList()
{
    // Without a member or interface the old list, if any, stays. Every key that changes the pack
    // calls this, so that each line's value (position + 1) matches the pack again.
    if (!member || !iface_)
        return;
    PaneText_C pane(*iface_);
    // The list spans from the pane's fifth line down to the sixth line from the bottom. A new list
    // puts the selection back on its first line.
    invList = makeInvList(&iface_->text(), *member, pane.left(), pane.right(), pane.lineY(5), pane.lineY(-6), 20, 0,
                          false);
}

// A new spell list of the member's known spells: state 4 when it has a line,
// else 10.
void CharViewScreen_C::buildSpellList()
{
    // The state starts as "no spells" and each added line sets it to the spell list. With zero
    // known spells it stays "no spells", but the list is still replaced, empty.
    go(CharView_C::STATE_NO_SPELLS);
    PaneText_C pane(*iface_);
    spellList =
        std::make_unique<ScrollList_C>(&iface_->text(), pane.left(), pane.right(), pane.lineY(3), pane.lineY(-4));
    for (bl3dAction* a : charsheet::knownSpells(*member)) {
        // Each line's value is the spell's action id, which buildSpellDetail looks up again.
        spellList->addLine(a->name().c_str(), a->actionID(), true);
        go(CharView_C::STATE_SPELLS);
    }
}

// The detail pane of the selected spell; false when no spell is selected.
bool CharViewScreen_C::buildSpellDetail()
{
    // The selection holds an action id, not a pointer, so the spell is found again among the
    // member's known spells. An id no longer known, or an action that is not a bl3dSpell, gives
    // false and leaves the old detail pane in place.
    if (!spellList || spellList->selected() < 0)
        return false;
    const int id = spellList->selectedValue();
    bl3dAction* action = nullptr;
    for (bl3dAction* a : charsheet::knownSpells(*member))
        if (a->actionID() == id) {
            action = a;
            break;
        }
    auto* spell = dynamic_cast<bl3dSpell*>(action);
    if (!spell)
        return false;
    PaneText_C pane(*iface_);
    detail = std::make_unique<ScrollPane_C>(0, pane.left(), pane.right(), pane.lineY(1), pane.lineY(-2));
    const CommonInterface_C* text = &iface_->text();
    char buf[256];
    detail->addText(spell->name().c_str(), text);
    // snprintf cuts any line longer than the 256-byte buffer, so a long school name or code cannot
    // overrun it.
    std::snprintf(buf, sizeof buf, "%s (Lvl: %d)", charsheet::spellSchool(*spell).c_str(), int(spell->getLevel()));
    detail->addText(buf, text);
    std::snprintf(buf, sizeof buf, "Code: %s", spell->code());
    detail->addText(buf, text);
    std::snprintf(buf, sizeof buf, "Cost: %d", int(spell->spCost()));
    detail->addText(buf, text);
    // With a range, two blank lines follow the range line; without one, a single newline still
    // sets the description apart from the cost line.
    if (spell->range() != 0) {
        std::snprintf(buf, sizeof buf, "Range: %d'\n\n", int(spell->range()));
        detail->addText(buf, text);
    } else {
        detail->addText("\n", text);
    }
    detail->addText(spell->description().c_str(), text);
    return true;
}

namespace {

// Shorthand for the one sheet object used by the helpers below.
CharViewScreen_C& S() { return charViewScreen(); }

// The redraw function of message boxes over the sheet: the member's picture.
void drawMemberPicture()
{
    CharViewScreen_C& s = S();
    // Message boxes call this to redraw what lies behind them. Once the sheet is closed it draws
    // nothing, so a late call cannot reach a null member.
    if (!s.isOpen())
        return;
    // The member's name buffer is what setULPic is given to find the picture.
    s.iface()->setULPic(s.member->nameBuffer());
    s.iface()->drawULPic();
}

// --- the equipment trial -------------------------------------------------------------

// The member's items as they were: pack order and slots, with the equipped
// flags. Pointers only: the items stay the member's.
struct TrialBackup_S {
    // The pack's items in pack order; packEquipped holds their flags at the same index.
    std::vector<bl3dItem*> pack;
    std::vector<bool> packEquipped;
    // The item in each slot, null for an empty slot.
    bl3dItem* slots[SLOT_COUNT] = {};
    // False for every empty slot, so restore only re-equips slots that had an item.
    bool equipped[SLOT_COUNT] = {};

    explicit TrialBackup_S(const bl3dPartyChar& m)
    {
        const PtrList_C* p = m.getPack();
        for (int i = 0; i < p->count(); ++i) {
            // Every pack entry is taken to be a bl3dItem.
            auto* item = static_cast<bl3dItem*>(p->at(i));
            pack.push_back(item);
            packEquipped.push_back(item->isEquipped());
        }
        for (int s = 0; s < SLOT_COUNT; ++s) {
            slots[s] = m.getSlotItem(s);
            equipped[s] = slots[s] && slots[s]->isEquipped();
        }
    }
};

// What the member holds now, by serial.
void describe(const bl3dPartyChar& m, EquipTrial_S& out)
{
    // The pack list is cleared first so that earlier contents do not linger; equip is written for
    // every slot, with 0 for an empty one.
    out.pack.clear();
    const PtrList_C* p = m.getPack();
    for (int i = 0; i < p->count(); ++i)
        out.pack.push_back(p->at(i)->getSerial());
    for (int s = 0; s < SLOT_COUNT; ++s)
        out.equip[size_t(s)] = m.getSlotItem(s) ? m.getSlotItem(s)->getSerial() : 0;
}

// Puts the member back as the backup has it: the pack in its old order, each
// slot's item back in its slot (which equips it again), then the equipped
// flags as they were (an item of a type already worn elsewhere, a slot out of
// use). Items the member no longer holds are left out rather than put back;
// items the backup does not know go onto the pack.
void restore(bl3dPartyChar& m, const TrialBackup_S& b)
{
    // held gathers every item the member carries now, from pack and slots. Erasing from it is both
    // the test that an item is still held and the guard that places each item once.
    std::set<bl3dItem*> held;
    PtrList_C* pack = m.getPack();
    // Items are unlinked from the front until the pack is empty.
    while (pack->count() > 0) {
        auto* item = static_cast<bl3dItem*>(pack->at(0));
        pack->unlink(item);
        held.insert(item);
    }
    for (int s = SLOT_COUNT - 1; s >= 0; --s)
        if (bl3dItem* item = m.takeFromSlot(s))
            held.insert(item);

    // Walking the backup from its end and pushing each item to the front rebuilds the old order.
    // Backup [A, B, C] pushes C, then B, then A, giving A, B, C.
    for (size_t i = b.pack.size(); i-- > 0;)
        if (held.erase(b.pack[i]))
            pack->pushFront(b.pack[i]);
    // A slot item goes back only if it is still held and was not already placed on the pack.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (b.slots[s] && held.erase(b.slots[s]))
            m.putInSlot(s, b.slots[s]);
    // Leftovers are items the backup never saw. They go in front of the restored pack, ordered by
    // pointer value, not as the trial left them.
    for (bl3dItem* stray : held)
        pack->pushFront(stray);

    // Unequipping runs as a pass of its own before the equip pass, and only for items that came
    // back to their own slot. This way a flag left on by putInSlot is turned off before any other
    // slot's item is equipped.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (bl3dItem* item = m.getSlotItem(s); item && item == b.slots[s] && item->isEquipped() && !b.equipped[s])
            item->unequip(m);
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (bl3dItem* item = m.getSlotItem(s); item && item == b.slots[s] && !item->isEquipped() && b.equipped[s])
            item->equip(m);
    // Pack items get their flags set directly by index into the parallel vector, without equip or
    // unequip.
    for (size_t i = 0; i < b.pack.size(); ++i)
        b.pack[i]->setEquipped(b.packEquipped[i]);
    // Stats are worked out once, after every item and flag is back.
    m.getStatBlock()->recompute();
}

} // namespace

// --- keys by page ----------------------------------------------------------------

bool CharViewScreen_C::summaryKey(int sym)
{
    // Gold moves only when gold is kept per member rather than for the party, outside a trial, and
    // when a party exists. Otherwise 'p' and 's' return false and ask for no redraw.
    const bool goldMoves = !gameConfig.partyGold && !trial && party;
    switch (sym) {
    case SDLK_ESCAPE:
        iface_->clearUR(false);
        go(CharView_C::STATE_DONE);
        return true;
    case 'i':
        rebuildInvList();
        go(CharView_C::STATE_INVENTORY);
        return true;
    case 'l':
        // A member failing this class test gets the "not a spell caster" message; any other member
        // gets a fresh spell list.
        if (!member->isClass(0x3F20))
            go(CharView_C::STATE_NOT_CASTER);
        else
            buildSpellList();
        return true;
    case 'p':
        if (goldMoves)
            inv::poolGold(*member, *party);
        return goldMoves;
    case 's':
        if (goldMoves)
            inv::shareGold(*member, *party);
        return goldMoves;
    case 'b':
        // Item creation needs offersCreate: no trial, editing allowed, and some creation skill.
        if (!offersCreate())
            return false;
        CreateItem_C::runForBuilder(iface_, member);
        return true;
    default:
        // Member keys switch the sheet to another member, but not during a trial, which stays on
        // the one member it backs up.
        if (memberSlotOfKey(sym) >= 0 && !trial)
            if (bl3dPartyChar* m = memberForKey(sym)) {
                member = m;
                return true;
            }
        return false;
    }
}

bool CharViewScreen_C::spellListKey(int sym)
{
    // Movement keys come first, so only keys the list does not use reach the switch.
    if (moveListByKey(spellList.get(), sym, true))
        return true;
    switch (sym) {
    case SDLK_RETURN:
        // With nothing selected (no spell known any more): the page that
        // says so.
        if (!buildSpellDetail())
            go(CharView_C::STATE_NO_SPELLS);
        else
            go(CharView_C::STATE_SPELL_DETAIL);
        return true;
    case SDLK_ESCAPE:
        go(CharView_C::STATE_SUMMARY);
        return true;
    case 's':
        go(CharView_C::STATE_SPELL_SUMMARY);
        return true;
    default:
        break;
    }
    return false;
}

// F1-F8 on the spell pages: that member's spells, without the caster test.
bool CharViewScreen_C::spellMemberKey(int sym)
{
    // Member keys are refused during a trial, as on the other pages.
    if (memberSlotOfKey(sym) < 0 || trial)
        return false;
    bl3dPartyChar* m = memberForKey(sym);
    if (!m)
        return false;
    member = m;
    // A fresh list for the new member picks the spell list or the "no spells" page for that
    // member.
    buildSpellList();
    return true;
}

bool CharViewScreen_C::inventoryKey(int sym)
{
    // The selection is read before movement. A movement key returns before v is used, so the stale
    // value never matters.
    const int v = selectedValue();
    const bool edit = allowEdit;
    const bool full = edit && !trial;   // what the trial cannot undo
    if (moveListByKey(invList.get(), sym, true))
        return true;
    switch (sym) {
    case SDLK_ESCAPE:
        // A trial starts on the inventory, so ESC there ends the sheet instead of going to the
        // summary.
        go(trial ? CharView_C::STATE_DONE : CharView_C::STATE_SUMMARY);
        return true;
    case 'x':
        if (v == 0)
            return false;
        go(CharView_C::STATE_ITEM_INFO);
        return true;
    case 'e':
    case 'u':
        // Equip and unequip are allowed in a trial because restore can undo them. Setting changed
        // is what makes charView restore.
        if (!edit || v == 0)
            return false;
        if (sym == 'e')
            inv::equip(*member, v - 1);
        else
            inv::unequip(*member, v - 1, inv::worldLimits());
        changed = true;
        rebuildInvList();
        return true;
    case 'j':
        // Joining, giving and discarding need full editing, so a trial cannot reach them.
        if (!full || v == 0)
            return false;
        inv::join(*member, v - 1);
        rebuildInvList();
        return true;
    case 't':
        if (!full || v == 0)
            return false;
        // The give and discard pages do the work, once a member key or 'y' is pressed.
        go(CharView_C::STATE_GIVE);
        return true;
    case 'd':
        if (!full || v == 0)
            return false;
        go(CharView_C::STATE_DISCARD);
        return true;
    default:
        if (memberSlotOfKey(sym) >= 0 && !trial)
            if (bl3dPartyChar* m = memberForKey(sym)) {
                member = m;
                rebuildInvList();
                return true;
            }
        return false;
    }
}

bool CharViewScreen_C::giveKey(int sym)
{
    // ESC rebuilds the list too, then goes back to the inventory.
    if (sym == SDLK_ESCAPE) {
        rebuildInvList();
        go(CharView_C::STATE_INVENTORY);
        return true;
    }
    // Keys that name no member are ignored, and the give page stays.
    if (memberSlotOfKey(sym) < 0)
        return false;
    bl3dPartyChar* to = memberForKey(sym);
    if (!to)
        return false;
    const int v = selectedValue();
    // With nothing selected nothing is given, but the sheet still goes back to the inventory. Only
    // the no-room outcome gets a message, drawn over the member's picture.
    if (v > 0 && inv::give(*member, v - 1, *to, inv::worldLimits()) == inv::Give::NoRoom) {
        char msg[200];
        std::snprintf(msg, sizeof msg, "%s has no room for that item!", to->getName());
        paneMessage(*iface_, msg, drawMemberPicture);
    }
    rebuildInvList();
    go(CharView_C::STATE_INVENTORY);
    return true;
}

bool CharViewScreen_C::pageKey(int sym)
{
    // States not listed here, the three messages among them, take no keys from this function.
    switch (state_) {
    case CharView_C::STATE_SUMMARY:
        return summaryKey(sym);
    case CharView_C::STATE_SPELLS:
        // Spell list keys are tried before member keys.
        return spellListKey(sym) || spellMemberKey(sym);
    case CharView_C::STATE_INVENTORY:
        return inventoryKey(sym);
    case CharView_C::STATE_GIVE:
        return giveKey(sym);
    case CharView_C::STATE_SPELL_DETAIL:
        if (sym == SDLK_SPACE) {
            go(CharView_C::STATE_SPELLS);
            return true;
        }
        // Any other key can scroll the detail pane.
        return moveListByKey(detail.get(), sym, true);
    case CharView_C::STATE_NO_SPELLS:
        if (sym == SDLK_SPACE) {
            go(CharView_C::STATE_SUMMARY);
            return true;
        }
        return spellMemberKey(sym);
    case CharView_C::STATE_DISCARD:
        if (sym == 'n') {
            go(CharView_C::STATE_INVENTORY);
            return true;
        }
        // 'y' with no selection does nothing, and the confirmation stays up.
        if (sym != 'y' || selectedValue() == 0)
            return false;
        inv::discard(*member, selectedValue() - 1);
        rebuildInvList();
        go(CharView_C::STATE_INVENTORY);
        return true;
    default:
        return false;
    }
}

void CharViewScreen_C::handleKey(int sym, SDLMod)
{
    // A redraw is asked for only when some page used the key.
    if (pageKey(sym))
        vell::pushRedraw();
}

bool CharViewScreen_C::isMessage() const
{
    return state_ == CharView_C::STATE_SPELL_SUMMARY || state_ == CharView_C::STATE_NOT_CASTER ||
           state_ == CharView_C::STATE_ITEM_INFO;
}

// SPACE on a message: the spell summary goes back to the spell list, "not a
// spell caster" to the summary page, the item information to the inventory.
void CharViewScreen_C::endMessage()
{
    // The default branch covers item information and any other state.
    switch (state_) {
    case CharView_C::STATE_SPELL_SUMMARY:
        setState(CharView_C::STATE_SPELLS);
        break;
    case CharView_C::STATE_NOT_CASTER:
        setState(CharView_C::STATE_SUMMARY);
        break;
    default:
        setState(CharView_C::STATE_INVENTORY);
        break;
    }
}

// --- life cycle ----------------------------------------------------------------------

void CharView_C::run(bl3dPartyChar* pc, Interface_C* iface, bool allowEdit)
{
    // A null member or interface returns at once, without opening.
    if (!pc || !iface)
        return;
    CharViewScreen_C& s = S();
    // A plain view is never a trial and starts on the summary.
    s.open(pc, iface, allowEdit, false, STATE_SUMMARY);
    s.run();
    s.close();
}

void CharView_C::charView(bl3dPartyChar* pc, Interface_C* iface, EquipTrial_S& out, int startState, bool allowEdit)
{
    // out is reset first, so a null argument still leaves it empty.
    out = EquipTrial_S();
    if (!pc || !iface)
        return;
    CharViewScreen_C& s = S();
    s.open(pc, iface, allowEdit, true, startState);
    // The backup is taken before any key can move an item.
    const TrialBackup_S backup(*pc);
    // The list is built up front because a trial may start on the inventory page.
    s.rebuildInvList();
    s.run();

    // out records the arrangement the player made, taken before restore puts the member back as it
    // was.
    describe(*pc, out);
    out.changed = s.changed;
    // Only 'e' or 'u' sets changed; without it nothing moved and no restore is needed.
    if (out.changed)
        restore(*pc, backup);
    s.close();
}

bool CharView_C::equipTrial(bl3dPartyChar* pc, EquipTrial_S& out)
{
    if (!pc)
        return false;
    // The trial always starts on the inventory with editing on, using the shared iface object. Any
    // non-null member gives true.
    charView(pc, &iface, out, STATE_INVENTORY, true);
    return true;
}

void CharView_C::key(int sym)
{
    // Keys are forwarded only while a member is shown.
    if (S().isOpen())
        S().key(sym);
}

int CharView_C::getState() { return S().getState(); }
bl3dPartyChar* CharView_C::getMember() { return S().member; }
bool CharView_C::inTrial() { return S().trial; }
const ScrollInvList_C* CharView_C::getInvList() { return S().invList.get(); }
const ScrollList_C* CharView_C::getSpellList() { return S().spellList.get(); }
const ScrollPane_C* CharView_C::getDetailPane() { return S().detail.get(); }
bool CharView_C::canJudgeCombat() { return charsheet::canJudgeCombat(party); }
bool CharView_C::canJudgeMagic() { return charsheet::canJudgeMagic(party); }

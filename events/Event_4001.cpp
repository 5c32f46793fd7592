/*
 * Runs one visit to a chest: the party picks its lock, disarms it with a spell, opens or bashes
 * it, or leaves it unopened, each through a state that key() moves along while invoke's screen
 * loop draws it. Each path into OPENING ends in open(), which pays the chest's gold to the member
 * who took it and lists its items, which members then take into their packs. A sprung trap hurts
 * that member, or everyone with the explosion, which also destroys the contents. The event owns
 * the chest and deletes it, and each visit costs clock ticks at the end.
 */
#include "events/Event_4001.h"

#include "actions/Attributes.h"
#include "actions/Spell.h"
#include "audio/MasterAudio.h"
#include "core/MemberKeys.h"
#include "core/ModalLoop.h"
#include "core/ScrollList.h"
#include "events/Chest.h"
#include "platform/Random.h"
#include "rules/Inventory.h"
#include "rules/Item.h"
#include "rules/Money.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "rules/SavingThrow.h"
#include "rules/TagKeys.h"
#include "world/ListKeys.h"
#include "world/PaneText.h"
#include "world/GameClock.h"
#include "world/GameWorld.h"
#include "world/Interface.h"

#include <cstdio>

namespace {

// Class masks handed to isClass: the classes that may pick a lock and the one that may bash it.
constexpr int32_t PICKING_CLASSES = 0xC2;
constexpr int32_t BASHING_CLASS = 0x01;
// Clock ticks the visit costs, spent after the loop whatever its outcome.
constexpr int TICKS_AT_CHEST = 60;
// Where the item list ends: line -5, counted up from the pane's bottom.
constexpr int LIST_BOTTOM_LINE = -5;

// Sum of count rolls from 1 to sides; 3 rolls of a four-sided die give 3 to 12, and a count of 0
// gives 0.
int dice(int count, int sides)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += vell::gameRand() % sides + 1;
    return sum;
}

// A damage roll halved (toward zero) when rand() % 25 falls below the stat.
int trapDamage(bl3dPartyChar& m, int count, int sides, int stat, bool* halved)
{
    // The halved flag goes back to the caller so that the poison traps also weaken the poison they
    // give.
    int damage = dice(count, sides);
    *halved = vell::gameRand() % 25 < m.getStatBlock()->getCur(stat);
    if (*halved)
        damage /= 2;
    return damage;
}

} // namespace

// The chest pointer from the params becomes the event's own and is deleted with it.
Event_4001_C::Event_4001_C(const EventParams_S* params)
    : chest_(params ? params->chest : nullptr)
{
}

Event_4001_C::~Event_4001_C() { delete chest_; }

// Trap kind from 1 to TRAP_KINDS, or 0 for no chest, no trap or any kind out of range, including
// the negative ones begin treats as an already opened chest.
int Event_4001_C::trap() const
{
    if (!chest_ || chest_->trap < 1 || chest_->trap > TRAP_KINDS)
        return 0;
    return chest_->trap;
}

// --- life cycle --------------------------------------------------------------------

bool Event_4001_C::begin(Interface_C* iface)
{
    iface_ = iface;
    taker_ = nullptr;
    // An empty chest, so that the rest of the code can read chest_ without checking it.
    if (!chest_)
        chest_ = new Chest_S;
    // invoke turns this false into -999 and shows no screen.
    if (!party || party->getCount() == 0) {
        std::fprintf(stderr, "WARNING: a chest with nobody in the party to face it is left where it is\n");
        state_ = DONE;
        return false;
    }
    // A negative trap skips the menu: the first member takes the chest, and key()'s last check
    // calls open() in OPENING.
    if (chest_->trap < 0) {
        taker_ = party->getMember(0);
        state_ = OPENING;
        key(SDLK_SPACE);
    } else {
        state_ = MENU;
    }
    return true;
}

int Event_4001_C::invoke(Interface_C* iface)
{
    if (!begin(iface))
        return -999;
    // Left again only when it was entered: a music the sound packs lack
    // pops nobody else's.
    const bool pushedMusic = maserAudio.pushSpecAudio("Treasure", false) == 0;
    if (iface) {
        // Keys go to key() and drawing to display(). Without an interface no loop runs, so a chest
        // still waiting at MENU or FOUND gives -999.
        ModalLoop_C loop(state_, [this](const SDL_keysym& k) { key(k.sym); }, [this] { display(); });
        loop.setMouse(iface->getMouseRegions()).setFrame([iface] { iface->drawBackground(); });
        loop.run();
        iface->clearULPic();
    }
    if (pushedMusic)
        maserAudio.popSpecAudio();
    if (gameworld)
        gameworld->getClock().advance(TICKS_AT_CHEST, iface);
    // The list was built on the interface's text, so it is dropped once the loop is over.
    itemList_.reset();
    // 1 when left unopened, 0 when done, -999 for any other state the loop ended in.
    if (state_ == LEFT_UNOPENED)
        return 1;
    if (state_ == DONE)
        return 0;
    return -999;
}

void Event_4001_C::setState(int state)
{
    state_ = state;
    // Every change of state asks for a redraw, so that the loop shows the new state.
    vell::pushRedraw();
}

// --- keys ----------------------------------------------------------------------------

bl3dPartyChar* Event_4001_C::chosenMember(int sym, bool refuseStone) const
{
    // Null for a key that names no slot, a slot past the party, a dead member, or a stone one when
    // refused.
    const int slot = memberSlotOfKey(sym);
    if (slot < 0 || !party || slot >= party->getCount())
        return nullptr;
    bl3dPartyChar* m = party->getMember(slot);
    if (!m || m->getCurHP() <= 0 || (refuseStone && m->isStone()))
        return nullptr;
    return m;
}

void Event_4001_C::key(int sym)
{
    switch (state_) {
    case MENU: menuKey(sym); break;
    case WHO_TRIPS:
    case WHO_PICKS:
    case WHO_OPENS:
    case WHO_BASHES: {
        if (sym == SDLK_ESCAPE) {
            setState(MENU);
            break;
        }
        // Only picking refuses a member turned to stone.
        bl3dPartyChar* m = chosenMember(sym, state_ == WHO_PICKS);
        if (!m)
            break;
        taker_ = m;
        // Opening by hand sets off any trap on the opener; without one the chest simply opens.
        if (state_ == WHO_TRIPS)
            tripTrap(*m);
        else if (state_ == WHO_PICKS)
            tryLock(*m, PICKING_CLASSES, tagkey::LockPick, PICK_FAILED);
        else if (state_ == WHO_BASHES)
            tryLock(*m, BASHING_CLASS, tagkey::Bashing, BASH_FAILED);
        else if (trap() == 0)
            setState(OPENING);
        else
            spring();
        break;
    }
    // Message states go back to the menu on space.
    case NOT_A_CASTER:
    case NO_TRIP_TRAP:
    case NO_ENERGY:
    case NO_SKILL:
    case PICK_FAILED:
    case BASH_FAILED:
        if (sym == SDLK_SPACE)
            setState(MENU);
        break;
    case FOUND:
    case REMAIN: openKey(sym); break;
    case NONE_REMAIN:
        if (sym == SDLK_SPACE)
            setState(DONE);
        break;
    case LEAVE_ITEMS:
        if (sym == 'y')
            setState(DONE);
        else if (sym == 'n')
            setState(REMAIN);
        break;
    case PACK_FULL:
        if (sym == SDLK_SPACE)
            setState(REMAIN);
        break;
    // After the explosion the contents are gone, so the visit ends; after any other trap the chest
    // opens.
    case TRAP_SPRUNG + TRAP_EXPLOSION:
        if (sym == SDLK_SPACE)
            setState(DONE);
        break;
    default:
        if (state_ > TRAP_SPRUNG && state_ <= TRAP_SPRUNG + TRAP_KINDS && sym == SDLK_SPACE)
            setState(OPENING);
        break;
    }
    // Every path into OPENING ends here: open() moves on to FOUND, so OPENING is never left
    // standing.
    if (state_ == OPENING)
        open();
}

void Event_4001_C::menuKey(int sym)
{
    switch (sym) {
    case 'p': setState(WHO_PICKS); break;
    case 'c': setState(WHO_TRIPS); break;
    case 'o': setState(WHO_OPENS); break;
    case 'b': setState(WHO_BASHES); break;
    case 'l': setState(LEFT_UNOPENED); break;
    default: break;
    }
}

// A caster with the "TRTR" spell and enough spell points pays its cost and opens the chest without
// springing the trap, becoming the taker of its gold.
void Event_4001_C::tripTrap(bl3dPartyChar& m)
{
    if (!m.isClass(CLASS_CASTERS)) {
        setState(NOT_A_CASTER);
        return;
    }
    const auto* spell = dynamic_cast<const bl3dSpell*>(m.actions2()->getSpellByCode("TRTR"));
    if (!spell) {
        setState(NO_TRIP_TRAP);
        return;
    }
    // With a cost of 5 and 4 points left the state becomes NO_ENERGY and nothing is spent.
    if (m.getCurSP() < spell->spCost()) {
        setState(NO_ENERGY);
        return;
    }
    m.setCurSP(m.getCurSP() - spell->spCost());
    setState(OPENING);
}

void Event_4001_C::tryLock(bl3dPartyChar& m, int32_t classMask, const char* skill, int failState)
{
    if (!m.isClass(classMask)) {
        setState(NO_SKILL);
        return;
    }
    const int32_t ability = intAttribute(&m, skill);
    // With no trap the class check alone is enough to open it.
    if (trap() == 0) {
        setState(OPENING);
        return;
    }
    const int lock = chest_->lock;
    // Success when a roll from 1 to lock+25 reaches at most the ability; with lock 10 and ability
    // 20 that is 20 chances in 35.
    if (vell::gameRand() % (lock + 25) + 1 <= ability) {
        setState(OPENING);
        return;
    }
    // Failing may spring the trap: with lock 10 and ability 20, (35-20)/5 = 3, so rolls 1 and 2 of
    // 100 spring it, and otherwise the fail state shows.
    if (vell::gameRand() % 100 + 1 < (lock + 25 - ability) / 5)
        spring();
    else
        setState(failState);
}

// The state carries the trap kind and picks its message. taker_ is set before every call and takes
// the damage.
void Event_4001_C::spring()
{
    const int kind = trap();
    setState(TRAP_SPRUNG + kind);
    poisoned_ = false;
    bl3dPartyChar& m = *taker_;
    bool halved = false;
    switch (kind) {
    case 1: m.changeHP(-trapDamage(m, 6, 4, STAT_DX, &halved)); break;
    case 2: m.changeHP(-trapDamage(m, 6, 6, STAT_CN, &halved)); break;
    case 3: m.changeHP(-trapDamage(m, 3, 4, STAT_DX, &halved)); break;
    // Each member takes 8d8, halved by a fire resistance roll, and the chest loses all its items
    // and gold.
    case TRAP_EXPLOSION:
        for (int i = 0; i < party->getCount(); ++i) {
            bl3dPartyChar* each = party->getMember(i);
            int damage = dice(8, 8);
            if (rollElementResist(each, ELEMENT_FIRE))
                damage /= 2;
            each->changeHP(-damage);
        }
        chest_->items.deleteAll();
        chest_->gold = 0;
        break;
    case 5:
    case 6: {
        const bool strong = kind == 6;
        m.changeHP(-trapDamage(m, strong ? 6 : 3, 4, STAT_CN, &halved));
        const int32_t cn = m.getStatBlock()->getCur(STAT_CN);
        // Chance in percent is 50 or 100 minus constitution: a weak trap and constitution 15 give
        // 35 in 100. It lasts 20 to 40, or 40 to 60 for the strong trap.
        if (vell::gameRand() % 100 < (strong ? 100 : 50) - cn) {
            const uint32_t duration = (strong ? 40 : 20) + vell::gameRand() % 21;
            m.poison(duration, halved ? 2 : 4, strong ? 2 : 1, 0, 4, true);
        }
        // Reflects the member's poisoned state after the trap, whether or not this trap gave it.
        poisoned_ = m.isPoisoned();
        break;
    }
    default: break;
    }
}

// --- the open chest ----------------------------------------------------------------

bool Event_4001_C::itemsRemain() const { return chest_->items.count() > 0; }

void Event_4001_C::open()
{
    rebuildList();
    // The chest's gold goes to the taker once, the purse then capped at its
    // limit (what would pass it is lost); a negative amount would take gold
    // away instead and is refused.
    if (!paid_ && taker_)
        money::receive(*taker_, chest_->gold);
    // Set even with no taker, so the gold is paid at most once per event.
    paid_ = true;
    setState(FOUND);
}

void Event_4001_C::rebuildList()
{
    // The list starts a line lower when the chest holds gold.
    const int top = chest_->gold != 0 ? 5 : 4;
    if (iface_) {
        PaneText_C pane(*iface_);
        itemList_ = std::make_unique<ScrollInvList_C>(&iface_->text(), pane.left(), pane.right(), pane.lineY(top),
                                                      pane.lineY(LIST_BOTTOM_LINE), 0, 0);
    } else {
        // Without an interface the list has no place on screen but still holds the lines the keys
        // work on.
        itemList_ = std::make_unique<ScrollInvList_C>(-1, -1, -1, -1, 0, 0);
    }
    RefStr_C name;
    for (int i = 0; i < chest_->items.count(); ++i) {
        const auto* item = static_cast<const bl3dItem*>(chest_->items.at(i));
        item->getDisplayName(name);
        const bool usable = taker_ && item->canUse(taker_);
        // Each line's id is the chest index that take() reads back; items the taker cannot use are
        // marked '@'.
        itemList_->addLine(name.c_str(), i, usable ? 0 : '@', true, 0);
    }
}

void Event_4001_C::openKey(int sym)
{
    const bool listed = itemList_ && itemList_->getNumLines() > 0;
    if (sym == SDLK_ESCAPE) {
        setState(itemsRemain() ? LEAVE_ITEMS : DONE);
    } else if (memberSlotOfKey(sym) >= 0) {
        const int slot = memberSlotOfKey(sym);
        if (!party || slot >= party->getCount())
            return;
        taker_ = party->getMember(slot);
        rebuildList();
        setState(itemsRemain() ? REMAIN : NONE_REMAIN);
    } else if (state_ == FOUND && !listed) {
        return;
    } else if (sym == 't') {
        take();
    } else if (sym == 'v') {
        if (iface_ && taker_) {
            viewTaker();
            vell::pushRedraw();
        }
    } else if (moveListByKey(itemList_.get(), sym, true)) {
        vell::pushRedraw();
    }
}

void Event_4001_C::take()
{
    if (!itemList_ || itemList_->selected() < 0 || !taker_)
        return;
    const int index = itemList_->selectedItem();
    ListObject_C* chosen = chest_->items.at(index);
    if (!chosen)
        return;
    // Room is checked before the item leaves the chest, so a full pack leaves it where it was.
    if (!inv::hasRoom(*taker_, inv::worldLimits())) {
        setState(PACK_FULL);
        return;
    }
    ListObject_C* item = chest_->items.remove(chosen->getSerial());
    if (!item)
        return;
    taker_->getPack()->pushFront(item);
    if (itemsRemain()) {
        rebuildList();
        setState(REMAIN);
    } else {
        setState(NONE_REMAIN);
    }
}

/*
 * Runs the dismiss choice as one static pane screen. run() opens it in CHOOSE, runs its loop, then
 * forces DONE; updateText, key and getState reach the same instance through S(). An F-key picks a
 * member. A monster or joined monster leads to CONFIRM, shown with what it would leave behind;
 * anyone else leads to REFUSED. At CONFIRM, 'y' lets the monster go and ends the screen, and 'n'
 * goes back to the choice.
 */
#include "screens/DismissChar.h"

#include "core/MemberKeys.h"
#include "core/ModalLoop.h"
#include "core/RefStr.h"
#include "rules/Item.h"
#include "rules/Party.h"
#include "rules/PartyChar.h"
#include "screens/PaneScreen.h"
#include "world/PaneText.h"
#include "world/Interface.h"

#include <SDL.h>

#include <string>

namespace {

// The screen: a pane screen over the main view. The refusal is a message:
// SPACE goes back to the choice.
class DismissScreen_C : public PaneScreen_C {
public:
    void open(Interface_C* iface)
    {
        iface_ = iface;
        state_ = DismissChar_C::CHOOSE;
    }
    void close() { state_ = DismissChar_C::DONE; }
    void run() { runLoop(true); }

private:
    void drawState(PaneText_C& pane) override;
    void handleKey(int sym, SDLMod mod) override;
    // REFUSED is the only state drawn as a message.
    bool isMessage() const override { return state_ == DismissChar_C::REFUSED; }
    void choose(int sym);
    void dismiss();

    // The party slot of the chosen member, set by choose() and read by dismiss().
    int index_ = 0;
    std::string name_;
    std::string leftBehind_;   // what the chosen member would leave behind
};

DismissScreen_C& S()
{
    // A single instance is used, so the static entry points all act on the screen that run()
    // opened.
    static DismissScreen_C screen;
    return screen;
}

// What the member would leave behind, as the question tells it; empty when
// the others take everything.
std::string leftBehindText(int index)
{
    // Without a party the leftovers are empty, and so is the text. Otherwise gold above zero comes
    // first, then each item's display name after a comma. For example, 40 gold and items named A
    // and B give "40 gold, A, B".
    const Leftovers_S left = party ? party->leftBehind(index) : Leftovers_S{};
    if (left.empty())
        return std::string();
    std::string list;
    if (left.gold > 0)
        list = std::to_string(left.gold) + " gold";
    for (const bl3dItem* item : left.items) {
        RefStr_C name;
        item->getDisplayName(name);
        list += (list.empty() ? "" : ", ") + std::string(name.c_str());
    }
    return "These stay behind, as no one has room for them: " + list + ".";
}

void DismissScreen_C::dismiss()
{
    // Its gold and what the others have room for stay with the party; the
    // question said what does not.
    if (party && index_ < party->getCount())
        party->letMonsterGo(index_, bl3dParty::Overflow::LeaveBehind);
    setState(DismissChar_C::DONE);
}

void DismissScreen_C::choose(int sym)
{
    bl3dPartyChar* m = memberForKey(sym);
    // A key with no member behind it only asks for a redraw, and the state stays CHOOSE.
    if (!m) {
        vell::pushRedraw();
        return;
    }
    index_ = memberSlotOfKey(sym);
    name_ = m->getName();
    // index_ must be set before this line, because leftBehindText reads that slot.
    leftBehind_ = leftBehindText(index_);
    setState(m->isMonster() || m->isJoinedMonster() ? DismissChar_C::CONFIRM : DismissChar_C::REFUSED);
}

void DismissScreen_C::drawState(PaneText_C& pane)
{
    switch (state_) {
    case DismissChar_C::CHOOSE:
        pane.wrapped(1, "Who do you wish to dismiss?");
        pane.line(-1, "(F1-F8) to Select");
        pane.line(0, "(ESCAPE) to Cancel", SDLK_ESCAPE);
        break;
    case DismissChar_C::REFUSED:
        pane.wrapped(1, (name_ + " is not a monster!").c_str());
        pane.line(0, "(SPACE) to Continue", SDLK_SPACE);
        break;
    case DismissChar_C::CONFIRM:
        {
            const int lines = pane.wrapped(1, ("Are you sure you want to dismiss " + name_ + "?").c_str());
            // The left-behind list starts one blank line below the question, however many lines
            // the question wrapped to.
            if (!leftBehind_.empty())
                pane.wrapped(2 + lines, leftBehind_.c_str());
        }
        pane.line(-1, "(Y)es", 'y');
        pane.line(0, "(N)o", 'n');
        break;
    default: break;
    }
}

void DismissScreen_C::handleKey(int sym, SDLMod)
{
    switch (state_) {
    case DismissChar_C::CHOOSE:
        // Keys other than ESCAPE count only when memberSlotOfKey gives them a slot of 0 or more.
        if (sym == SDLK_ESCAPE)
            setState(DismissChar_C::DONE);
        else if (memberSlotOfKey(sym) >= 0)
            choose(sym);
        break;
    case DismissChar_C::CONFIRM:
        // Keys other than 'n' and 'y' are ignored while confirming.
        if (sym == 'n')
            setState(DismissChar_C::CHOOSE);
        else if (sym == 'y')
            dismiss();
        break;
    default: break;
    }
}

} // namespace

void DismissChar_C::run(Interface_C* iface)
{
    // With no interface, no screen is opened.
    if (!iface)
        return;
    DismissScreen_C& s = S();
    s.open(iface);
    s.run();
    // DONE is set after the loop, whatever state it ended in, so getState reads DONE once run
    // returns.
    s.close();
}

void DismissChar_C::updateText(Interface_C*) { S().display(); }

void DismissChar_C::key(int sym) { S().key(sym); }

int DismissChar_C::getState() { return S().getState(); }

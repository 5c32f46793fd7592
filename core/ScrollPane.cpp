/*
 * Holds text lines for a rectangle defaulting to the kUR* bounds, wraps added text to its pixel
 * width, draws the visible lines top down with scroll arrows, and runs modal message and yes/no
 * boxes. A fixed pane keeps exactly page_+1 lines, dropping the oldest on each push, and never
 * scrolls; otherwise current_ indexes the top visible line. drawPane caches the line and screen
 * heights that mouse scrolling later uses.
 */
#include "core/ScrollPane.h"

#include "core/CommonInterface.h"
#include "core/ModalLoop.h"
#include "core/MouseRegions.h"

#include <GL/gl.h>
#include <algorithm>

namespace {

int orDefault(int v, int dflt) { return v < 0 ? dflt : v; }

bool isColourDigit(char c) { return c >= '0' && c <= '5'; }

} // namespace

ScrollPane_C::ScrollPane_C(int fixedLines, int left, int right, int top, int bottom)
    : fixed_(fixedLines != 0),
      left_(orDefault(left, kURLeft)),
      right_(orDefault(right, kURRight)),
      top_(orDefault(top, kURTop - kTextLineHeight)),
      bottom_(orDefault(bottom, kURBottom))
{
    // Uses lineHeight_ as it stands at construction, with at least 1 row; drawPane later updates
    // lineHeight_ but not page_.
    page_ = std::max(1, (top_ - bottom_) / lineHeight_);
    if (fixed_)
        clearLines();
}

void ScrollPane_C::clearLines()
{
    lines_.clear();
    current_ = 0;
    // The pane is filled so that each push scrolls the oldest line off.
    if (fixed_)
        lines_.assign(size_t(page_) + 1, std::string());
}

void ScrollPane_C::pushLine(std::string line)
{
    lines_.push_back(std::move(line));
    if (fixed_ && !lines_.empty())
        lines_.pop_front();
}

// Width is the summed per-character advance measured against right_ - left_; a '#' pair is copied
// whole and takes no width, and a digit 0-5 after '#' sets the colour that each wrapped line
// restarts with. Characters with no advance, which is all of them when iface is null, are dropped.
bool ScrollPane_C::addText(const char* text, const CommonInterface_C* iface)
{
    if (!text)
        text = "";
    const int width = right_ - left_;
    std::string line;
    int pen = 0;
    size_t lastBlank = std::string::npos;   // position of the last blank in line
    char colour = '0';                      // colour in force
    char colourAtBlank = '0';
    int pushed = 0;

    auto startLine = [&](char c) {
        line.clear();
        if (c != '0') {
            line += '#';
            line += c;
        }
        pen = 0;
        lastBlank = std::string::npos;
    };
    auto widthOf = [&](const std::string& s) { return iface ? iface->widthStr(s.c_str()) : 0; };

    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\n') {
            pushLine(line);
            ++pushed;
            colour = '0';
            startLine(colour);
            continue;
        }
        if (c == '#') {
            // A trailing lone '#' ends the text.
            if (!p[1])
                break;
            line += c;
            line += p[1];
            if (isColourDigit(p[1]))
                colour = p[1];
            ++p;
            continue;
        }
        const int adv = iface ? iface->advance(static_cast<unsigned char>(c)) : 0;
        if (adv == 0)
            continue;   // no glyph: dropped
        // With width 100, 10 px per character and the text "aaaa bbbbbb", the sixth b overflows,
        // so "aaaa" is stored and "bbbbb" opens the next line.
        if (pen + adv > width) {
            if (c == ' ') {
                pushLine(line);
                ++pushed;
                startLine(colour);
                continue;   // the blank is the break and is dropped
            }
            if (lastBlank != std::string::npos) {
                std::string rest = line.substr(lastBlank + 1);
                line.erase(lastBlank);
                pushLine(line);
                ++pushed;
                startLine(colourAtBlank);
                line += rest;
                pen = widthOf(line);
            } else {
                pushLine(line);
                ++pushed;
                startLine(colour);
            }
        }
        if (c == ' ') {
            // The index is taken before appending, so erase(lastBlank) drops the blank too.
            lastBlank = line.size();
            colourAtBlank = colour;
        }
        line += c;
        pen += adv;
    }
    // A lone colour prefix is not stored, but a call that stored nothing still stores its one
    // line, even an empty one.
    const bool onlyEscape = line.size() == 2 && line[0] == '#';
    if ((!line.empty() && !onlyEscape) || pushed == 0)
        pushLine(line);
    return true;
}

bool ScrollPane_C::lineUp()
{
    if (fixed_ || current_ == 0)
        return false;
    --current_;
    return true;
}

bool ScrollPane_C::lineDown()
{
    if (fixed_)
        return false;
    // Scrolling stops with page_ lines below current_: with page_ 10 and 25 lines, it ends at
    // current_ 14. The empty test covers the wrapped subtraction.
    const size_t below = lines_.size() - current_ - 1;
    if (lines_.empty() || below < size_t(page_) + 1)
        return false;
    ++current_;
    return true;
}

bool ScrollPane_C::pageUp()
{
    if (fixed_ || current_ == 0)
        return false;
    // Returns true whenever it started below the top.
    for (int i = 0; i < page_ && current_ > 0; ++i)
        --current_;
    return true;
}

bool ScrollPane_C::pageDown()
{
    if (fixed_)
        return false;
    // Returns true even when already at the bottom.
    for (int i = 0; i < page_ + 1; ++i)
        if (!lineDown())
            break;
    return true;
}

bool ScrollPane_C::home()
{
    if (fixed_)
        return false;
    current_ = 0;
    return true;
}

bool ScrollPane_C::end()
{
    if (fixed_)
        return false;
    while (lineDown()) {
    }
    return true;
}

void ScrollPane_C::drawPane(CommonInterface_C* iface, MouseRegions_C* regions)
{
    arrows_ = ScrollArrows_S();
    if (!iface)
        return;
    lineHeight_ = std::max(1, iface->getLineHeight());
    screenHeight_ = iface->getHeight();
    int y = top_;
    size_t i = current_;
    // y ends one row below the last drawn line, where the arrows go; i short of the end enables
    // the down arrow.
    for (; i < lines_.size() && y >= bottom_; ++i, y -= lineHeight_) {
        glColor3f(0, 0, 0);
        iface->printStr(left_, y, lines_[i].c_str());
    }
    arrows_.draw(iface, regions, right_, y, current_ > 0, i < lines_.size(), &ScrollPane_C::mousecallback, this);
}

void ScrollPane_C::mousecallback(void* data, int x, int y, int mode)
{
    auto* pane = static_cast<ScrollPane_C*>(data);
    // Only mode 0 scrolls, using the heights cached by the last drawPane.
    if (!pane || mode != 0)
        return;
    pane->arrows_.press(x, y, pane->screenHeight_, pane->lineHeight_);
}

// ---------------------------------------------------------------------------
int urLineY(const CommonInterface_C& text, int n)
{
    // Positive n counts down from getURTop, otherwise up from getURBottom: with bottom 100 and
    // height 16, n=0 gives 100 and n=-1 gives 116.
    const int lh = text.getLineHeight() > 0 ? text.getLineHeight() : kTextLineHeight;
    return n > 0 ? text.getURTop() - n * lh : text.getURBottom() - n * lh;
}

namespace {

// One answer of a box: its text on a pane line (0: the bottom one) and its
// key.
struct BoxAnswer_S {
    int line;
    const char* text;
    SDLKey key;
};

// The box: the text over the caller's picture and the answers under it,
// until one of their keys (or ESC, the last answer's) is pressed; that key.
SDLKey paneBox(const MessageBoxHost_S& host, const char* text, void (*redraw)(),
               std::initializer_list<BoxAnswer_S> answers)
{
    // With no text interface, no box is shown and the answer is ESC.
    CommonInterface_C* ci = host.text;
    if (!ci)
        return SDLK_ESCAPE;
    int state = 1;
    SDLKey chosen = SDLK_ESCAPE;
    // Each frame rebuilds everything: the regions are cleared and the pointer position re-sent,
    // then the caller's picture, the text, and each answer with a one-line region carrying its
    // key, whose top is getHeight() - y - lineHeight.
    auto display = [&] {
        if (host.regions) {
            host.regions->clear();
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            host.regions->mouseMove(mx, my, 1);
        }
        if (host.clearUR)
            host.clearUR(false);
        if (redraw)
            redraw();
        if (host.drawCharText)
            host.drawCharText();
        glColor3f(0, 0, 0);
        ci->printFormat(ci->getURLeft(), urLineY(*ci, 2), text ? text : "", ci->getURRight());
        for (const BoxAnswer_S& a : answers) {
            glColor3f(0, 0, 0);
            const int y = urLineY(*ci, a.line);
            ci->printStr(ci->getURLeft(), y, a.text);
            if (host.regions)
                host.regions->addRegion(ci->getURLeft(), ci->getHeight() - y - ci->getLineHeight(),
                                        ci->getURRight() - ci->getURLeft(), ci->getLineHeight(), a.key, 1);
        }
    };
    ModalLoop_C loop(state,
                     [&](const SDL_keysym& k) {
                         // ESC stands for the last answer, so answers must not be empty; keys that
                         // match no answer are ignored.
                         const SDLKey key = k.sym == SDLK_ESCAPE ? (answers.end() - 1)->key : k.sym;
                         for (const BoxAnswer_S& a : answers) {
                             if (key == a.key) {
                                 chosen = key;
                                 state = 0;
                             }
                         }
                     },
                     display);
    loop.setMouse(host.regions);
    if (host.drawBackground)
        loop.setFrame(host.drawBackground);
    loop.run();
    // The box took every redraw that came while it stood, the caller's own
    // among them: the screen under it is asked for again.
    if (!vell::quitRequested())
        vell::pushRedraw();
    // This is still ESC if the loop ended unanswered.
    return chosen;
}

} // namespace

void messageBox(const MessageBoxHost_S& host, const char* text, void (*redraw)())
{
    paneBox(host, text, redraw, {{0, "(SPACE) to Continue", SDLK_SPACE}});
}

bool questionBox(const MessageBoxHost_S& host, const char* text, void (*redraw)())
{
    // ESC, or a loop that ended unanswered, means No.
    return paneBox(host, text, redraw, {{-1, "(Y)es", SDLKey('y')}, {0, "(N)o", SDLKey('n')}}) == SDLKey('y');
}

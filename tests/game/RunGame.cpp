/*
 * Lets whole-program tests see, steer and read the game. Shot::take copies the X root window into
 * an RGB buffer, through a shared-memory image where the server allows it and through XGetImage
 * otherwise. Small predicates count pixels of given colours in fixed rectangles of the 1024×768
 * screen to tell which screen the game shows. The walking and fight helpers press keys and wait
 * until one of those predicates holds. The readers open a saved quest archive and report the
 * party, the world record, the Hall's roster or a shop's stock, installing the archive's stores
 * before loading a record and removing them only after the record is destroyed.
 */
#include "RunGame.h"

#include "core/MemStream.h"
#include "core/RefStr.h"
#include "world/GameWorld.h"
#include "world/GameClock.h"

#include <X11/Xlibint.h>   // XESetCloseDisplay
#undef min   // Xlibint's own, not std::'s
#undef max
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace rungame {

// Returns std::system's status as it comes, which on POSIX is a wait status rather than the
// command's exit code.
int shell(const std::string& cmd) { return std::system(cmd.c_str()); }

namespace {

// While it lives, X errors on the display are caught instead of ending the
// program (Xlib's default): failed() says whether one came. The display is
// synchronised on entry and on leaving, so the errors caught are those of
// the requests made meanwhile.
class CaughtXErrors {
public:
    // Syncing first lets errors of earlier requests reach the handler that was already in place,
    // so they are not counted here. The handler is a captureless lambda, which is why the flag it
    // sets is a static and not a member.
    explicit CaughtXErrors(Display* dpy) : dpy_(dpy) {
        XSync(dpy_, False);
        flag() = false;
        old_ = XSetErrorHandler([](Display*, XErrorEvent*) {
            flag() = true;
            return 0;
        });
    }
    // The sync comes before the old handler is put back, so errors of the last requests made under
    // this guard still land on its flag.
    ~CaughtXErrors() {
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    // A copy would put old_ back a second time when destroyed, so copying is ruled out.
    CaughtXErrors(const CaughtXErrors&) = delete;
    CaughtXErrors& operator=(const CaughtXErrors&) = delete;
    // Whether an error came so far (the requests made are waited for).
    bool failed() {
        XSync(dpy_, False);
        return flag();
    }

private:
    // There is one flag for the whole process: guards that overlap share it, and each new guard
    // clears it when made.
    static bool& flag() {
        static bool caught = false;
        return caught;
    }
    Display* dpy_;
    XErrorHandler old_;
};

} // namespace

// True when one of at most eight windows, from the focus upward and stopping below the root,
// carries exactly the given title.
bool focusIsOn(Display* dpy, const std::string& name) {
    // The window that has the focus may go away while it is looked at (SDL
    // makes and remakes its window as it starts): the error that brings is
    // caught here and counts as "no".
    CaughtXErrors errors(dpy);
    Window w = None;
    int revert = 0;
    // With None or PointerRoot here, no window has the focus; the loop does not run and the answer
    // is false.
    XGetInputFocus(dpy, &w, &revert);
    const Window root = DefaultRootWindow(dpy);
    bool found = false;
    // From the focus up to the root: the named window, or one inside it.
    for (int depth = 0; !found && w != None && w != PointerRoot && w != root && depth < 8; ++depth) {
        char* title = nullptr;
        // A window without a name is passed over; only a fetched title is compared and then freed.
        if (XFetchName(dpy, w, &title) && title) {
            found = name == title;
            XFree(title);
        }
        Window rootOut = None, parent = None;
        Window* children = nullptr;
        unsigned n = 0;
        // Only the parent is wanted, so the child list is freed at once. A window that vanished
        // mid-walk ends the walk with what was found so far.
        if (!XQueryTree(dpy, w, &rootOut, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        w = parent;
    }
    // A match still counts as no when any request of the walk raised an error.
    return found && !errors.failed();
}

namespace {

// A channel of a pixel value, by its mask, as 0..255.
struct Channel {
    int shift = 0;            // of the mask's lowest bit
    unsigned long max = 0;    // the mask shifted down
    // A mask of 0xff0000 gives shift 16 and max 0xff; a mask of 0xf800 gives shift 11 and max 31.
    // A zero mask leaves both at 0, and of() then returns 0 for every pixel.
    explicit Channel(unsigned long mask) {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    // Scales the masked value to 0..255. With max 31, a value of 31 gives 255 and 16 gives 16 ×
    // 255 / 31 = 131; an 8-bit channel is returned unscaled.
    unsigned char of(unsigned long pixel) const {
        if (!max)
            return 0;
        const unsigned long v = (pixel >> shift) & max;
        return static_cast<unsigned char>(max == 0xff ? v : v * 255 / max);
    }
};

// The screen through shared memory (MIT-SHM): the X server writes the
// picture straight into the test's memory instead of sending its 3 MB down
// the connection, which a busy machine makes take most of a second. One
// image per display, made on first use and let go when the display is
// closed; none where the extension cannot be used (then XGetImage does the
// work).
class SharedScreen {
public:
    // Returns the display's cached image, making one the first time; an image whose size no longer
    // matches the root window is dropped and made anew. A display where make() failed keeps a null
    // entry, so the attempt is not repeated and each call returns null, which sends Shot::take to
    // XGetImage.
    static SharedScreen* of(Display* dpy, const XWindowAttributes& attr) {
        auto& all = displays();
        auto it = all.find(dpy);
        if (it != all.end() && it->second &&
            (it->second->img_->width != attr.width || it->second->img_->height != attr.height)) {
            all.erase(it);
            it = all.end();
        }
        if (it == all.end()) {
            it = all.emplace(dpy, make(dpy, attr)).first;
            // The private extension number only serves to hang closing() on the display, so the
            // entry goes when the display is closed.
            if (XExtCodes* codes = XAddExtension(dpy))
                XESetCloseDisplay(dpy, codes->extension, &closing);
        }
        return it->second.get();
    }

    // Detaching and syncing before shmdt lets the server let go of the segment first. Nulling data
    // keeps XDestroyImage from freeing the segment's memory, which shmdt releases instead.
    ~SharedScreen() {
        if (attached_) {
            XShmDetach(dpy_, &info_);
            XSync(dpy_, False);
        }
        if (img_) {
            img_->data = nullptr;
            XDestroyImage(img_);
        }
        if (info_.shmaddr)
            ::shmdt(info_.shmaddr);
    }
    SharedScreen(const SharedScreen&) = delete;
    SharedScreen& operator=(const SharedScreen&) = delete;

    // The root window's picture, or null when the server refused it.
    XImage* take() {
        // The same image is filled on every call, so each picture overwrites the last; Shot::take
        // copies the pixels out before the next call.
        return XShmGetImage(dpy_, DefaultRootWindow(dpy_), img_, 0, 0, AllPlanes) ? img_ : nullptr;
    }

private:
    explicit SharedScreen(Display* dpy) : dpy_(dpy) {}

    // Xlib calls it as the display closes: the server lets go of the
    // segment with the connection.
    static int closing(Display* dpy, XExtCodes*) {
        auto& all = displays();
        auto it = all.find(dpy);
        if (it != all.end()) {
            if (it->second)
                it->second->attached_ = false;
            all.erase(it);
        }
        return 0;
    }

    // Keyed by display, one entry per connection; an entry may hold null where shared memory
    // cannot be used.
    static std::map<Display*, std::unique_ptr<SharedScreen>>& displays() {
        static std::map<Display*, std::unique_ptr<SharedScreen>> all;
        return all;
    }

    // The image keeps the address of info_: it lives in the object.
    static std::unique_ptr<SharedScreen> make(Display* dpy, const XWindowAttributes& attr) {
        // Each failing step returns null, and the partly built object's destructor undoes what was
        // done so far.
        if (!XShmQueryExtension(dpy))
            return nullptr;
        std::unique_ptr<SharedScreen> s(new SharedScreen(dpy));
        s->img_ = XShmCreateImage(dpy, attr.visual, unsigned(attr.depth), ZPixmap, nullptr, &s->info_,
                                  unsigned(attr.width), unsigned(attr.height));
        if (!s->img_)
            return nullptr;
        // The segment holds exactly one picture, bytes_per_line × height: 4096 × 768 bytes for a
        // 1024-wide 32-bit screen. Mode 0600 limits access to the owner.
        s->info_.shmid = ::shmget(IPC_PRIVATE, size_t(s->img_->bytes_per_line) * size_t(s->img_->height),
                                  IPC_CREAT | 0600);
        if (s->info_.shmid < 0)
            return nullptr;
        void* addr = ::shmat(s->info_.shmid, nullptr, 0);
        // shmat reports failure as (void*)-1, not null; the unused segment is then marked for
        // removal so it does not outlive the test.
        if (addr == reinterpret_cast<void*>(-1)) {
            ::shmctl(s->info_.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        // The image and the segment info both point at the mapped memory: the server writes there,
        // and the image reads from there.
        s->info_.shmaddr = s->img_->data = static_cast<char*>(addr);
        s->info_.readOnly = False;
        // A server that cannot reach the segment (another host, another
        // namespace) answers with an error: caught here, not fatal.
        {
            CaughtXErrors errors(dpy);
            s->attached_ = XShmAttach(dpy, &s->info_) && !errors.failed();
        }
        ::shmctl(s->info_.shmid, IPC_RMID, nullptr);   // gone once both sides let go
        return s->attached_ ? std::move(s) : nullptr;
    }

    Display* dpy_;
    XImage* img_ = nullptr;
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

} // namespace

// Returns false, leaving the shot untouched, when the root's attributes or its picture cannot be
// had. Otherwise it fills width, height and rgb with three bytes per pixel, row by row.
bool Shot::take(Display* dpy) {
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, root, &attr))
        return false;
    SharedScreen* shared = SharedScreen::of(dpy, attr);
    XImage* img = shared ? shared->take() : XGetImage(dpy, root, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (!img)
        return false;
    width = attr.width;
    height = attr.height;
    rgb.resize(size_t(width) * height * 3);
    const Channel red(img->red_mask), green(img->green_mask), blue(img->blue_mask);
    const int bytes = img->bits_per_pixel / 8;
    // whole means each pixel fills 1 to 4 whole bytes that can be read directly; plain means the
    // common 32-bit little-endian layout with 8-bit channels, which takes a fast path needing no
    // masks.
    const bool whole = img->bits_per_pixel % 8 == 0 && bytes >= 1 && bytes <= 4;
    const bool plain = whole && bytes == 4 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
                       img->green_mask == 0xff00 && img->blue_mask == 0xff;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = reinterpret_cast<const unsigned char*>(img->data) + size_t(y) * img->bytes_per_line;
        unsigned char* out = &rgb[size_t(y) * width * 3];
        if (plain) {   // the X server's usual 24-bit layout: B, G, R, unused
            for (const unsigned char* end = in + size_t(width) * 4; in != end; in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        for (int x = 0; x < width; ++x, out += 3) {
            unsigned long p = 0;
            if (whole) {
                // Bytes are assembled by the image's byte order. A 16-bit MSBFirst pixel stored as
                // F8 00 gives k = 0 taking 00 and k = 1 taking F8 shifted by 8, so 0xF800.
                const unsigned char* px = in + size_t(x) * bytes;
                for (int k = 0; k < bytes; ++k)
                    p |= static_cast<unsigned long>(px[img->byte_order == LSBFirst ? k : bytes - 1 - k]) << (8 * k);
            } else {
                p = XGetPixel(img, x, y);   // a packing of less than a byte per channel
            }
            out[0] = red.of(p);
            out[1] = green.of(p);
            out[2] = blue.of(p);
        }
    }
    // Only an XGetImage picture belongs to this call; the shared one is kept for the next shot.
    if (!shared)
        XDestroyImage(img);
    return true;
}

// Starts a private Xvfb and learns its display name. On any failure name_ is not set and no server
// is kept running.
OwnDisplay::OwnDisplay()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    // In the child, output goes to /dev/null, and -displayfd makes Xvfb write its chosen display
    // number to the pipe once it listens. The 1024×768×24 screen is the size menuOver's rectangles
    // assume. If exec fails, _exit closes the pipe and the parent's read sees end of file.
    if (pid_ == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number once it listens.
    char buf[32] = {};
    size_t got = 0;
    // Reads until a newline, end of file or 31 bytes; the last byte stays 0, so atoi sees a
    // terminated string.
    while (got < sizeof buf - 1) {
        const ssize_t n = ::read(fds[0], buf + got, sizeof buf - 1 - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (std::memchr(buf, '\n', got))
            break;
    }
    ::close(fds[0]);
    // A reply such as "1\n" gives ":1". Anything else, including nothing at all after a failed
    // exec, kills the child.
    if (got > 0 && buf[0] >= '0' && buf[0] <= '9')
        name_ = ":" + std::to_string(std::atoi(buf));
    else
        kill();
}

// SIGKILL and then waitpid reap the server so no zombie remains; pid_ = -1 makes a second call do
// nothing.
void OwnDisplay::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

// Gives the share, 0 to 1, of pixels in the rectangle, clipped to the right and bottom of a, where
// some channel differs by more than 24: in a 250 × 380 rectangle, 950 such pixels give 0.01.
// Pictures of different sizes, or an empty a, count as wholly different (1.0); a rectangle with
// nothing inside gives 0.
double differing(const Shot& a, const Shot& b, int x0, int y0, int w, int h) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 1.0;
    long n = 0, total = 0;
    const int x1 = std::min(x0 + w, a.width);
    for (int y = y0; y < y0 + h && y < a.height; ++y) {
        // A rectangle starting at or past the right edge counts nothing.
        if (x1 <= x0)
            break;
        const size_t row = (size_t(y) * a.width + x0) * 3;
        total += x1 - x0;
        // Most rows of two pictures of one screen are the same.
        if (std::memcmp(&a.rgb[row], &b.rgb[row], size_t(x1 - x0) * 3) == 0)
            continue;
        for (int x = x0; x < x1; ++x) {
            size_t i = (size_t(y) * a.width + x) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 24) {
                    ++n;
                    break;
                }
        }
    }
    return total ? double(n) / double(total) : 0.0;
}

// Needs more than 1000 pixels whose channels sum above 60, so a screen with only a few lit dots
// still counts as black.
bool notBlack(const Shot& s) {
    return s.count(0, 0, s.width, s.height, [](int r, int g, int b) { return r + g + b > 60; }) > 1000;
}

// Gives the share of pixels in the rectangle that match the title darkened to 35%, within 12 per
// channel: a title value of 200 expects 70, so 58 to 82 pass. Mismatched sizes or an empty s give
// 0.
double dimmedTitle(const Shot& title, const Shot& s, int x0, int y0, int w, int h) {
    if (title.width != s.width || title.height != s.height || s.rgb.empty())
        return 0.0;
    long n = 0, total = 0;
    for (int y = y0; y < y0 + h && y < s.height; ++y)
        for (int x = x0; x < x0 + w && x < s.width; ++x) {
            size_t i = (size_t(y) * s.width + x) * 3;
            ++total;
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(s.rgb[i + c]) - int(title.rgb[i + c] * 0.35)) > 12)
                    ok = false;
            n += ok;
        }
    return total ? double(n) / double(total) : 0.0;
}

// True when rows 0–99 and 668–767 are each over 90% the darkened title while the 512-square middle
// at (256, 128) differs from the title by more than 30%: a menu drawn over the dimmed title.
bool menuOver(const Shot& title, const Shot& s) {
    return dimmedTitle(title, s, 0, 0, s.width, 100) > 0.9 && dimmedTitle(title, s, 0, 668, s.width, 100) > 0.9 &&
           differing(title, s, 256, 128, 512, 512) > 0.3;
}

double differing(const Shot& a, const Shot& b, const Rect& r) { return differing(a, b, r.x, r.y, r.w, r.h); }

// Roster rows are 20 pixels apart, and each counts when its name band holds at least 20 near-white
// pixels. Counting stops at the first row without them, so a gap ends it and at most 8 are found.
int rosterRows(const Shot& s) {
    int rows = 0;
    for (int i = 0; i < 8; ++i) {
        const int white = s.count(kRosterNames.x, kRosterNames.y + 20 * i, kRosterNames.w, kRosterNames.h - 2,
                                  [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; });
        if (white < 20)
            break;
        ++rows;
    }
    return rows;
}

// More than 48 of the 64 pixels in the top-left corner must be the frame's brown, with red above
// blue.
bool frameShown(const Shot& s) {
    return s.count(0, 0, 8, 8, [](int r, int g, int b) {
        return r > 60 && r < 120 && g > 50 && g < 100 && b > 35 && b < 85 && r > b;
    }) > 48;
}

// Over 36000 of the 40000 pixels in the square at (760, 150) must be light.
bool frameAndPane(const Shot& s) {
    return frameShown(s) &&
           s.count(760, 150, 200, 200, [](int r, int g, int b) { return r > 170 && g > 160 && b > 120; }) > 36000;
}

// More than half the view must be lit, with channels summing above 90.
bool viewLit(const Shot& s) {
    return s.count(kView.x, kView.y, kView.w, kView.h, [](int r, int g, int b) { return r + g + b > 90; }) >
           kView.w * kView.h / 2;
}

bool questView(const Shot& s, int members) { return frameAndPane(s) && viewLit(s) && rosterRows(s) == members; }

// The view needs both more than 1500 dark red and more than 1500 dark blue pixels; either colour
// alone is not enough.
bool hallShown(const Shot& s) {
    const int red = s.count(kView.x, kView.y, kView.w, kView.h,
                            [](int r, int g, int b) { return r > 110 && r < 170 && g < 60 && b < 60; });
    const int blue = s.count(kView.x, kView.y, kView.w, kView.h,
                             [](int r, int g, int b) { return b > 110 && b < 170 && r < 60 && g < 100; });
    return red > 1500 && blue > 1500;
}

// Counts gold-coloured pixels: red above 100, green between 75% and 95% of red, blue under 60% of
// red. (200, 170, 100) passes, since 680 > 600, 3400 < 3800 and 500 < 600.
int giltInView(const Shot& s) {
    return s.count(kView.x, kView.y, kView.w, kView.h, [](int r, int g, int b) {
        return r > 100 && 4 * g > 3 * r && 20 * g < 19 * r && 5 * b < 3 * r;
    });
}

// Counts dark pixels (channels summing under 200) in a 240-wide band of the pane, h rows from row
// y: the text is dark on the light pane.
int paneBand(const Shot& s, int y, int h) {
    return s.count(735, y, 240, h, [](int r, int g, int b) { return r + g + b < 200; });
}

int paneText(const Shot& s) { return paneBand(s, 80, 100); }

// A street means frame and pane, fewer than 50 dark pixels in the pane's text band, and the
// expected number of roster rows.
bool streetWith(const Shot& s, int members) {
    return frameAndPane(s) && paneText(s) < 50 && rosterRows(s) == members;
}

bool streetAtAnyHour(const Shot& s) { return streetWith(s, kParty); }

// Expands each (key, times) leg: {{"Right", 1}, {"Up", 8}} gives Right followed by eight Ups.
Route route(const std::string& name, const std::vector<std::pair<std::string, int>>& legs) {
    Route r{name, {}};
    for (const auto& [key, times] : legs)
        r.keys.insert(r.keys.end(), size_t(times), key);
    return r;
}

namespace routes {

const Route& hallToTheLane() {
    // Built once on first call and then shared; toTheLaneAtDusk expects these five presses to
    // bring the party to (13, 23).
    static const Route r = route("the way to the lane", {{"Right", 1}, {"Up", 1}, {"Right", 1}, {"Up", 1}, {"Left", 1}});
    return r;
}

const Route& hallToTemple() {
    static const Route r = route("the walk to the Temple", {{"Right", 1}, {"Up", 1}, {"Right", 1}, {"Up", 1},
                                                            {"Left", 1}, {"Up", 8}, {"Left", 1}, {"Up", 1}});
    return r;
}

const Route& templeToCollegium() {
    static const Route r = route("the walk to the Collegium", {{"Left", 1}, {"Up", 9}, {"Right", 1}, {"Up", 8},
                                                               {"Right", 1}, {"Up", 3}});
    return r;
}

const Route& hallToStarfireSwords() {
    static const Route r = route("the walk to Starfire Swords", {{"Right", 1}, {"Up", 1}, {"Right", 1}, {"Up", 1},
                                                                 {"Left", 1}, {"Up", 10}, {"Right", 1}, {"Up", 7},
                                                                 {"Right", 1}, {"Up", 8}});
    return r;
}

const Route& hallToCasino() {
    static const Route r = route("the walk to the Casino", {{"Right", 1}, {"Up", 1}, {"Right", 1}, {"Up", 1},
                                                            {"Left", 1}, {"Up", 10}, {"Left", 1}, {"Up", 1},
                                                            {"Right", 1}, {"Up", 7}, {"Right", 1}, {"Up", 10},
                                                            {"Right", 1}});
    return r;
}

const Route& casinoToMelkorans() {
    static const Route r = route("the walk to Melkoran's Tavern", {{"Left", 1}, {"Up", 10}, {"Left", 1}, {"Up", 7},
                                                                   {"Right", 1}, {"Up", 6}, {"Left", 1}, {"Up", 8},
                                                                   {"Left", 1}});
    return r;
}

} // namespace routes

// A wider check than paneText: fewer than 50 dark pixels anywhere in the 280 × 405 pane area.
bool wholePaneEmpty(const Shot& s) {
    return s.count(715, 60, 280, 405, [](int r, int g, int b) { return r + g + b < 200; }) < 50;
}

// Takes whatever number of roster rows shows, at least one, so the number of members is not fixed
// in advance.
bool calmStreet(const Shot& s) {
    const int standing = rosterRows(s);
    return standing > 0 && streetWith(s, standing) && wholePaneEmpty(s);
}

// Walks to the lane, rests ten hours, saves and reads the quest into *rested, then presses SPACE
// as often as brings the clock to just before dusk; *waits tells how many.
void RunGameTest::toTheLaneAtDusk(Shot& shot, const std::string& quest, SavedQuest* rested, int* waits) {
    walk(shot, routes::hallToTheLane());
    if (HasFatalFailure())
        return;
    // r, 1 and 0 are each pressed until the screen changes, which asks for the rest with its hours
    // typed.
    pressAllUntilChanged(shot, {"r", "1", "0"}, "asking for a rest");
    if (HasFatalFailure())
        return;
    keys("Return");
    // The rest's end shows as a pane holding some text, between 100 and 800 dark pixels.
    ASSERT_TRUE(waitSettled([&](const Shot& s) { return paneText(s) > 100 && paneText(s) < 800; }, 300, shot))
        << "no end of the rest; game said:\n" << gameErrors();
    ASSERT_TRUE(endRest(shot, calmStreet)) << "the rest did not end; game said:\n" << gameErrors();
    save(shot, calmStreet, "after the rest");
    if (HasFatalFailure())
        return;
    *rested = savedQuest(quest, dir_);
    ASSERT_TRUE(rested->world.ok);
    // Each SPACE moves the clock two ticks, as the lane test checks. With now 9 ticks short of
    // dusk, waits = 4 and the party ends one tick short; with now 8 short, it ends exactly on
    // dusk.
    const uint32_t dusk = 20 * GameClock_C::TICKS_PER_HOUR - 2;   // 19:59:30
    const uint32_t now = rested->world.ticks % GameClock_C::TICKS_PER_DAY;
    ASSERT_LT(now, dusk) << "the rest ran into the night";
    *waits = int((dusk - now) / 2);
    if (*waits > 0) {
        std::string spaces;
        // The presses are joined as "space space …" so all waits go in one keys() call.
        for (int i = 0; i < *waits; ++i)
            spaces += i ? " space" : "space";
        keys(spaces);
        ASSERT_TRUE(waitSettled(calmStreet, 60, shot)) << "waiting for the night; game said:\n" << gameErrors();
    }
}

// Steps along the lane from y 23 toward y 14 and back, one Up press per step, until the street is
// no longer calm, and returns the steps taken; turns are not counted. From 23, nine steps reach
// 14; the next would reach 13, so Down turns the party round, dy flips, and the following step
// goes to 15.
int RunGameTest::walkTheLaneUntilAFight(Shot& shot, int maxSteps) {
    int y = 23, dy = -1, steps = 0;
    while (calmStreet(shot)) {
        if (steps >= maxSteps) {
            ADD_FAILURE() << "no fight within " << maxSteps << " steps at night (seed " << seed_ << ")";
            return steps;
        }
        if (y + dy < 14 || y + dy > 23) {
            pressUntilChanged(shot, "Down", "turning round");
            if (HasFatalFailure())
                return steps;
            dy = -dy;
            continue;
        }
        keys("Up");
        // Any settled screen will do: a fight's screen ends the loop at its next check.
        if (!waitSettled([](const Shot&) { return true; }, 30, shot)) {
            ADD_FAILURE() << "a step did not come to rest; game said:\n" << gameErrors();
            return steps;
        }
        y += dy;
        ++steps;
    }
    return steps;
}

// Plays the fight, then tells the outcome apart: a Hall screen means the party died, and otherwise
// the street must come back calm within the wait.
int RunGameTest::winFight(Shot& shot) {
    const int answered = playFight(shot, 600);
    if (HasFailure())
        return answered;
    if (hallShown(shot))
        ADD_FAILURE() << "the party died (seed " << seed_ << ")";
    else if (!waitSettled(calmStreet, 30, shot))
        ADD_FAILURE() << "no calm street after the fight; game said:\n" << gameErrors();
    return answered;
}

// Presses keys until over holds (or, without it, a calm street or the Hall) and returns the
// presses used. Each round tries firstKeys and then order, or only order once a first key has
// moved the screen; the first key that does ends the round.
int RunGameTest::playFight(Shot& shot, int maxPresses, const std::vector<std::string>& order,
                           const std::vector<std::string>& firstKeys,
                           const std::function<void(const std::string&, Shot&)>& answered,
                           const std::function<bool(const Shot&)>& over) {
    // A screen answering a key the same way again and again (a full pack,
    // say) gets other keys tried.
    std::map<std::pair<size_t, std::string>, int> tried;
    bool firstDone = firstKeys.empty();
    for (int press = 0; press < maxPresses; ++press) {
        // The conditional binds last, so with no over given the test is calmStreet || hallShown.
        if (over ? over(shot) : calmStreet(shot) || hallShown(shot))
            return press;
        // A hash of the whole picture stands for the screen, so tries are counted per screen and
        // key; after 12 tries on one screen, a key is skipped there.
        const size_t screen = std::hash<std::string>()(std::string(shot.rgb.begin(), shot.rgb.end()));
        bool moved = false;
        std::vector<std::string> keysNow = firstDone ? order : firstKeys;
        if (!firstDone)
            keysNow.insert(keysNow.end(), order.begin(), order.end());
        for (const std::string& k : keysNow) {
            int& n = tried[{screen, k}];
            if (n >= 12)
                continue;
            ++n;
            if (tryKey(shot, k)) {
                moved = true;
                // Only the first of firstKeys that moves the screen triggers answered, with that
                // key and the new shot.
                if (!firstDone && std::find(firstKeys.begin(), firstKeys.end(), k) != firstKeys.end()) {
                    firstDone = true;
                    if (answered)
                        answered(k, shot);
                }
                break;
            }
        }
        if (!moved) {
            // The picture that stopped the fight is written one directory above the game's, to be
            // looked at.
            shot.savePPM(dir_ + "/../stuck.ppm");
            ADD_FAILURE() << "the fight answers none of the player's keys; game said:\n" << gameErrors();
            return press;
        }
    }
    shot.savePPM(dir_ + "/../stuck.ppm");
    ADD_FAILURE() << "the fight did not end within " << maxPresses << " keys; game said:\n" << gameErrors();
    return maxPresses;
}

int64_t goldOf(const std::vector<SavedMember>& party) {
    int64_t total = 0;
    for (const SavedMember& m : party)
        total += m.gold;
    return total;
}

// Reads party.dat from the quest's world directory into plain values, one per member in party
// order. The item catalogue is loaded into masterITL when empty and kept there, and the tests
// clear it at their end. The action list is loaded only when absent and is then destroyed when
// this call returns.
std::vector<SavedMember> savedParty(const std::string& questFile, const std::string& gameDir) {
    std::vector<SavedMember> out;
    registerRulesTypes();
    // A non-zero result from the catalogue's load counts as failure, whereas the action list's
    // load below must return more than 0.
    if (masterITL.count() == 0 && masterITL.load((gameDir + "/data/item.dat").c_str()) != 0) {
        ADD_FAILURE() << "cannot read the item catalogue";
        return out;
    }
    // The spell books name the game's actions: loaded for the reading only.
    struct Actions {
        bool loaded = false;
        // Destroys the actions only when this call loaded them, on every return path, and leaves a
        // list loaded by the caller alone.
        ~Actions() {
            if (loaded)
                masterActionList.destroyAll();
        }
    } actions;
    if (!masterActionList.head()) {
        actions.loaded = true;
        initActions();
        if (masterActionList.load((gameDir + "/data/actions.dat").c_str()) <= 0) {
            ADD_FAILURE() << "cannot read the actions";
            return out;
        }
    }
    std::string error;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(questFile, false, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << questFile << ": " << error;
        return out;
    }
    // The stores are installed before the record is loaded and removed only after rec is destroyed
    // below.
    installQuestStores(archive.get());
    DirHandle_C world = archive->openDir("world");
    std::unique_ptr<Storable_C> rec = world ? world->load("party.dat") : nullptr;
    auto* p = dynamic_cast<bl3dParty*>(rec.get());
    if (!p)
        ADD_FAILURE() << "no party in " << questFile;
    for (int i = 0; p && i < p->getCount(); ++i) {
        bl3dPartyChar* m = p->getMember(i);
        SavedMember s;
        s.name = m->getName();
        RefStr_C n;
        // One entry per slot, empty for an empty slot, so slots compare position by position.
        for (int slot = 0; slot < SLOT_COUNT; ++slot) {
            const bl3dItem* item = m->getSlotItem(slot);
            if (item)
                item->getDisplayName(n);
            s.slots.push_back(item ? n.c_str() : "");
        }
        for (int k = 0; k < m->getPack()->count(); ++k) {
            static_cast<const bl3dItem*>(m->getPack()->at(k))->getDisplayName(n);
            s.pack.push_back(n.c_str());
        }
        s.gold = m->rawGold();
        s.xp = m->getXP();
        s.hp = m->getCurHP();
        s.maxHp = m->getMaxHP();
        s.sp = m->getCurSP();
        s.maxSp = m->getMaxSP();
        for (int k = 0; k < STAT_COUNT; ++k)
            s.stats.push_back(m->getStatBlock()->getCur(k));
        // Spell names come from actions2() and ability names from actions(); nodes without an
        // action are skipped.
        for (const ActionNode_S* a = m->actions2()->head(); a; a = a->next)
            if (a->action)
                s.spells.push_back(a->action->name().c_str());
        for (const ActionNode_S* a = m->actions()->head(); a; a = a->next)
            if (a->action)
                s.abilities.push_back(a->action->name().c_str());
        out.push_back(s);
    }
    rec.reset();
    installQuestStores(nullptr);
    return out;
}

namespace {

// The world record as the game stores it: the position (x and z floats, z
// the negated row), facing, two song numbers, the map's path, the timed
// events (skipped), then what every world holds (the clock, the variables).
class WorldRecordReader : public bl3dGameWorld {
public:
    explicit WorldRecordReader(const RefStr_C& name) : bl3dGameWorld(name) {}
    int typeId() const override { return TYPE_RA2D_WORLD; }
    // Reads the fields in their stored order and fails on any short read. The event count is
    // checked against what remains, in 64 bits so a huge count cannot wrap, before 12 bytes per
    // event are skipped.
    bool read(int version, MemStream_C& s) override
    {
        uint32_t xBits = 0, zBits = 0;
        int32_t facing = 0, songBits = 0, song = 0, serial = 0, events = 0;
        RefStr_C path;
        if (!s.readUInt32(xBits) || !s.readUInt32(zBits) || !s.readInt32(facing) || !s.readInt32(songBits) ||
            !s.readInt32(song) || !path.read(s) || !s.readInt32(serial) || !s.readInt32(events) || events < 0 ||
            uint64_t(events) * 12 > s.remaining())
            return false;
        s.skip(uint32_t(events) * 12);   // due tick, serial and type of each
        if (!readBase(version, s))
            return false;
        float x = 0, z = 0;
        // The coordinates are stored as raw float bits, and z is the negated row: z = -11.0 gives
        // y 11. int() truncates toward zero.
        std::memcpy(&x, &xBits, 4);
        std::memcpy(&z, &zBits, 4);
        world.map = path.c_str();
        world.x = int(x);
        world.y = int(-z);
        world.facing = facing;
        return true;
    }
    // Factory for the type registry: a record that fails to read gives null.
    static std::unique_ptr<Storable_C> create(const RefStr_C& name, int version, MemStream_C& s)
    {
        auto r = std::make_unique<WorldRecordReader>(name);
        return r->read(version, s) ? std::move(r) : nullptr;
    }
    // Filled by read(); savedWorld adds the clock and the variables.
    SavedWorld world;
};

} // namespace

// Reads the world record's place, clock and named variables without building the map; ok says
// whether the record was found.
SavedWorld savedWorld(const std::string& questFile, const std::vector<const char*>& varNames) {
    SavedWorld out;
    std::string error;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(questFile, false, &error);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << questFile << ": " << error;
        return out;
    }
    DirHandle_C world = archive->hasEntry("world") ? archive->openDir("world") : DirHandle_C();
    // The game's own reader builds the map the party stands on; this one
    // only reads the record.
    getTypeRegistry().add(TYPE_RA2D_WORLD, &WorldRecordReader::create);
    std::unique_ptr<Storable_C> rec = world && world->hasEntry("ra2d.dat") ? world->load("ra2d.dat") : nullptr;
    // The game's own factory goes back before any return, so later loads build the real world
    // again.
    getTypeRegistry().add(TYPE_RA2D_WORLD, &ra2dGameWorld::create);
    auto* w = dynamic_cast<WorldRecordReader*>(rec.get());
    if (!w) {
        ADD_FAILURE() << "no world record in " << questFile;
        return out;
    }
    out = w->world;
    out.ok = true;
    out.ticks = w->getClock().getTicks();
    out.hour = w->getClock().getHour();
    out.minute = w->getClock().getMinute();
    for (const char* v : varNames)
        out.vars[v] = w->getVar(v);
    return out;
}

// Gives, for example, "maps/catacombs.cfg (5, 11) facing 270".
std::string describe(const SavedWorld& w) {
    return w.map + " (" + std::to_string(w.x) + ", " + std::to_string(w.y) + ") facing " + std::to_string(w.facing);
}

SavedQuest savedQuest(const std::string& questFile, const std::string& gameDir) {
    return SavedQuest{savedWorld(questFile), savedParty(questFile, gameDir)};
}

// The Hall's members are the entry names of the hall directory, sorted so comparisons do not
// depend on archive order.
std::vector<std::string> savedRoster(const std::string& questFile) {
    std::vector<std::string> names;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(questFile, false);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << questFile;
        return names;
    }
    DirHandle_C roster = archive->openDir("hall");
    for (int i = 0; roster && i < roster->getEntryCount(); ++i)
        names.push_back(roster->getEntryName(i));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOf(const std::vector<SavedMember>& party) {
    std::vector<std::string> names;
    for (const SavedMember& m : party)
        names.push_back(m.name);
    return names;
}

// Maps each stocked item's display name to its count in one shop's record. Entries without a type
// are skipped, and items sharing a display name keep the last count read. A quest without that
// shop gives an empty map and no failure.
std::map<std::string, int32_t> savedStock(const std::string& questFile, const char* shop)
{
    std::map<std::string, int32_t> out;
    std::unique_ptr<ArchiveFile_C> archive = ArchiveFile_C::open(questFile, false);
    if (!archive) {
        ADD_FAILURE() << "cannot open " << questFile;
        return out;
    }
    installQuestStores(archive.get());
    DirHandle_C dir = archive->hasEntry("shop") ? archive->openDir("shop") : DirHandle_C();
    std::unique_ptr<Storable_C> rec = dir && dir->hasEntry(shop) ? dir->load(shop) : nullptr;
    if (auto* stock = dynamic_cast<bl3dShopInv*>(rec.get())) {
        RefStr_C n;
        for (int i = 0; i < stock->count(); ++i) {
            const ShopStock_S* e = stock->at(i);
            if (!e->type)
                continue;
            e->type->getDisplayName(n);
            out[n.c_str()] = e->count;
        }
    }
    // As in savedParty, the stores are removed only after the record is destroyed.
    rec.reset();
    installQuestStores(nullptr);
    return out;
}

} // namespace rungame

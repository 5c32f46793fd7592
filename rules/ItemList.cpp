/*
 * Keeps the master list of item types and the shop names, loaded from and saved to one item file.
 * The file holds a shop-name count and the names, then records of an int32 kind followed by that
 * kind's own data, until fewer than 4 bytes remain. types_ owns the types and stays sorted by id,
 * so findById can search it by halves. recipes_ holds non-owning pointers to the types that have a
 * recipe, ordered from most items needed to fewest, so findByRecipe tries the largest recipes
 * first.
 */
#include "rules/ItemList.h"

#include "core/MemStream.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "rules/ItemType.h"
#include "rules/Recipe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bl3dItemTypeList masterITL;

namespace {
// Files larger than this are not item files.
constexpr long MAX_ITEM_FILE = 64L * 1024 * 1024;

// missing tells a file that could not be opened apart from one that failed while being read, so
// that load can return -1 for the first and -2 for the second.
bool readWholeFile(const char* path, MemStream_C& out, bool& missing) {
    missing = false;
    FILE* f = vell::openFile(path, "rb");
    if (!f) {
        missing = true;
        return false;
    }
    char buf[8192];
    bool ok = true;
    long total = 0;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        total += static_cast<long>(n);
        // Reading stops at the size limit or when the stream refuses the bytes, and either one
        // makes the whole read fail.
        if (total > MAX_ITEM_FILE || !out.write(buf, static_cast<uint32_t>(n))) {
            ok = false;
            break;
        }
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

int recipeTotal(const bl3dItemType* t) { return t->getRecipe() ? t->getRecipe()->totalCount() : 0; }
} // namespace

bl3dItemTypeList::~bl3dItemTypeList() { clear(); }

void bl3dItemTypeList::clear() {
    recipes_.clear();
    types_.clear();
    shopNames_.clear();
}

// Returns -1 when the file cannot be opened, -2 when it cannot be read or its structure fails, and
// 0 otherwise. Refused records do not make it fail; they are only printed.
int bl3dItemTypeList::load(const char* path) {
    MemStream_C s;
    bool missing = false;
    if (!readWholeFile(path, s, missing)) {
        if (missing)
            return -1;
        std::fprintf(stderr, "ERROR: item file %s could not be read\n", path);
        return -2;
    }
    RefStr_C why;
    std::vector<std::string> notes;
    const int rc = loadFrom(s, why, &notes);
    for (const std::string& n : notes)
        std::fprintf(stderr, "ERROR: item file %s: %s\n", path, n.c_str());
    if (rc < 0) {
        // readPos is where loadFrom left it: just after the failing record's kind word, or
        // wherever reading stopped among the shop names.
        std::fprintf(stderr, "ERROR: item file %s is damaged at byte %u: %s\n", path,
                     static_cast<unsigned>(s.readPos()), why.c_str());
        return -2;
    }
    return 0;
}

int bl3dItemTypeList::loadFrom(MemStream_C& s, RefStr_C& why, std::vector<std::string>* notes) {
    // Everything is read into a fresh list first: a file whose structure
    // cannot be followed changes nothing.
    bl3dItemTypeList fresh;
    std::vector<std::string> refused;
    int32_t shops = 0;
    // Each name takes at least its 4-byte length, so a count above a quarter of the bytes left
    // cannot be right.
    if (!s.readInt32(shops) || shops < 0 || static_cast<uint32_t>(shops) > s.remaining() / 4) {
        why = "bad shop name count";
        return -2;
    }
    for (int32_t i = 0; i < shops; ++i) {
        RefStr_C name;
        if (!name.read(s)) {
            why = "shop name cut short";
            return -2;
        }
        fresh.shopNames_.push_back(name);
    }
    // Records follow until no record kind can be read; fewer bytes than a
    // kind word after the last record are stray and ignored.
    for (int record = 0; s.remaining() >= 4; ++record) {
        int32_t kind = 0;
        // This read cannot fail, because the loop only runs with 4 bytes left.
        s.readInt32(kind);
        const uint32_t at = s.readPos();
        std::unique_ptr<bl3dItemType> t(makeItemType(kind));
        if (!t->load(s, why)) {
            s.setReadPos(at);
            why = ("record " + std::to_string(record) + ": " + why.c_str()).c_str();
            return -2;
        }
        // A stored slot of id 0 is an empty slot: an item of that id could
        // be worn or carried but never saved.
        if (t->getID() == 0) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "record %d (id 0, \"%.60s\") refused: id 0 marks an empty slot", record,
                          t->getName().c_str());
            refused.push_back(msg);
            continue;
        }
        // An effect value beyond what the game allows of its kind.
        const auto& effects = t->getEffects();
        const auto bad = std::find_if(effects.begin(), effects.end(),
                                      [](const ItemEffect_S& e) { return !effectValueAllowed(e.kind, e.value); });
        if (bad != effects.end()) {
            char msg[200];
            std::snprintf(msg, sizeof msg, "record %d (id %d, \"%.60s\") refused: its Inst effect %d is outside 0..%d",
                          record, static_cast<int>(t->getID()), t->getName().c_str(), static_cast<int>(bad->value),
                          static_cast<int>(ITEM_MAX_INST));
            refused.push_back(msg);
            continue;
        }
        // One id names one type (saved items and shop stock keep only the
        // id): a later record with a taken id is refused, the first stays.
        if (fresh.findById(t->getID())) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "record %d (id %d, \"%.60s\") refused: the id belongs to an earlier record",
                          record, static_cast<int>(t->getID()), t->getName().c_str());
            refused.push_back(msg);
            continue;
        }
        // Ownership passes to fresh, and its recipe pointer goes with it. Both lists are swapped
        // together below, so every pointer in recipes_ still points into types_.
        fresh.insert(t.release());
    }
    if (s.remaining() > 0)
        refused.push_back(std::to_string(s.remaining()) + " stray bytes after the last record ignored");
    // The previous contents end up in fresh and are freed when fresh goes out of scope.
    shopNames_.swap(fresh.shopNames_);
    types_.swap(fresh.types_);
    recipes_.swap(fresh.recipes_);
    if (notes)
        notes->insert(notes->end(), refused.begin(), refused.end());
    return 0;
}

void bl3dItemTypeList::saveTo(MemStream_C& s) const {
    s.writeInt32(static_cast<int32_t>(shopNames_.size()));
    for (const RefStr_C& n : shopNames_)
        n.write(s);
    // Types are written in id order, each behind its kind word, which loadFrom reads back to
    // choose the type to build.
    for (const auto& t : types_) {
        s.writeInt32(t->kind());
        t->save(s);
    }
}

bool bl3dItemTypeList::save(const char* path) const {
    MemStream_C s;
    saveTo(s);
    FILE* f = std::fopen(path, "wbe");
    if (!f)
        return false;
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool bl3dItemTypeList::insert(bl3dItemType* type) {
    if (!type)
        return false;
    // The type is owned at once, so a refused type is deleted on return.
    std::unique_ptr<bl3dItemType> owned(type);
    if (type->getID() == 0) {
        std::fprintf(stderr, "ERROR: item id 0 marks an empty slot; the type is refused\n");
        return false;
    }
    auto pos = std::lower_bound(types_.begin(), types_.end(), type->getID(),
                                [](const std::unique_ptr<bl3dItemType>& t, int32_t id) { return t->getID() < id; });
    if (pos != types_.end() && (*pos)->getID() == type->getID()) {
        std::fprintf(stderr, "ERROR: item id %d appears twice; the second is refused\n",
                     static_cast<int>(type->getID()));
        return false;
    }
    types_.insert(pos, std::move(owned));
    if (type->getRecipe() && type->getRecipe()->entryCount() > 0) {
        const int total = recipeTotal(type);
        // The type is inserted before the first recipe needing no more items than it does. With
        // totals 5 and 3 listed, a new 3 lands after the 5 and ahead of the older 3.
        auto r = std::find_if(recipes_.begin(), recipes_.end(),
                              [total](const bl3dItemType* t) { return recipeTotal(t) <= total; });
        recipes_.insert(r, type);
    }
    return true;
}

bl3dItemType* bl3dItemTypeList::findById(int32_t id) const {
    auto pos = std::lower_bound(types_.begin(), types_.end(), id,
                                [](const std::unique_ptr<bl3dItemType>& t, int32_t v) { return t->getID() < v; });
    if (pos != types_.end() && (*pos)->getID() == id)
        return pos->get();
    return nullptr;
}

bl3dItemType* bl3dItemTypeList::findByName(const char* text) const {
    if (!text)
        return nullptr;
    RefStr_C name;
    for (const auto& t : types_) {
        // Compared with the type's display name, exactly and case-sensitively; the first match in
        // id order wins.
        t->getDisplayName(name);
        if (std::strcmp(name.c_str(), text) == 0)
            return t.get();
    }
    return nullptr;
}

bl3dItemType* bl3dItemTypeList::findByRecipe(const bl3dRecipe* gathered) const {
    if (!gathered)
        return nullptr;
    for (bl3dItemType* t : recipes_) {
        const bl3dRecipe* r = t->getRecipe();
        // A recipe is met when the ids match, it has no more entries than the gathered one, and
        // each of its entries is found by name with at least the needed count. The first recipe
        // met, in recipes_ order, wins.
        if (r->getId() != gathered->getId() || r->entryCount() > gathered->entryCount())
            continue;
        bool met = true;
        for (int i = 0; i < r->entryCount() && met; ++i) {
            const RecipeEntry_S* g = gathered->find(r->entry(i).name.c_str());
            met = g && g->count >= r->entry(i).count;
        }
        if (met)
            return t;
    }
    return nullptr;
}

int bl3dItemTypeList::shopIndex(const char* name) const {
    // Only the first match counts; a null name never matches and gives -1.
    for (size_t i = 0; i < shopNames_.size(); ++i)
        if (name && shopNames_[i] == name)
            return static_cast<int>(i);
    return -1;
}

int bl3dItemTypeList::addShopName(const char* name) {
    // Names are not checked for duplicates, and a null becomes an empty name. The index of the new
    // name is returned.
    shopNames_.push_back(RefStr_C(name ? name : ""));
    return static_cast<int>(shopNames_.size()) - 1;
}

int32_t bl3dItemTypeList::getShopCount(const bl3dItemType* type, int index) const {
    // -1 for a null type.
    return type ? type->getShopCount(index) : -1;
}

// The working folder, noted so that it can be made current again: code
// that the game does not control runs in its process (a map script may
// change the folder), and every data path of the game ("data/...",
// "maps/...", "savegame/...") is relative to it. The folder is held by a
// descriptor (close-on-exec), so that it is found again however it is named.
//
//   auto folder = std::make_unique<WorkFolder_C>();   // the folder now current
//   ... something changes it ...
//   folder->restore();                                // current again
//   folder.reset();                                   // (also makes it current)
#pragma once

class WorkFolder_C {
public:
    // Notes the current folder. Without a descriptor (none left, the folder
    // unreadable) it holds nothing and puts nothing back.
    WorkFolder_C();
    // Makes it current again, and lets it go.
    ~WorkFolder_C();
    WorkFolder_C(const WorkFolder_C&) = delete;
    WorkFolder_C& operator=(const WorkFolder_C&) = delete;

    // Makes the noted folder current again; true when it is (or nothing was
    // noted).
    bool restore() const;

private:
    int fd_ = -1;
};

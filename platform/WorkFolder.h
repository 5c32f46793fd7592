// The working folder, held while code that the game does not control runs in
// its process: a map script may change the folder (os.chdir), and every data
// path of the game ("data/...", "maps/...", "savegame/...") is relative to it.
// The folder is held by a descriptor (close-on-exec), so that it is found
// again however it is named.
//
//   {
//       WorkFolder_C folder;          // the folder now current
//       runScript();                  // may change it
//   }                                 // current again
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

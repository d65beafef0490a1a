// Where the desktop keeps the user's pictures: what `xdg-user-dir PICTURES` says (the user's
// XDG user-dirs setting), asked without a shell and given a time bound, else ~/Pictures. Used
// by the desktop share service when the configuration names no folder; it runs on the
// service's writing thread, never on the frame loop.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace platform {

struct PicturesLookup {
    std::string program = "xdg-user-dir";  // found on PATH unless it holds a '/'
    std::filesystem::path home;            // empty: $HOME, else the password database's
    std::chrono::milliseconds timeout{2000};
};

// The pictures folder. The program's answer is taken when it is an absolute path other than
// the home folder itself (which is what it says when no pictures folder is set); a program that
// is missing, fails, or says nothing in time (it is then stopped) gives home/Pictures. Empty
// only when there is no home folder to fall back on.
std::filesystem::path FindPicturesFolder(const PicturesLookup& lookup = {});

}  // namespace platform

/*
 * Saves a shared picture and its text as two new files with one stem, then reports the outcome.
 * Write does the file work and returns a Written record; BeginFrame takes the finished records on
 * the main thread, answers the game, fills the clipboard and shows a toast. A share succeeds only
 * when both files were written and closed without error.
 */
#include "platform/share/DesktopShare.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/Clipboard.h"
#include "engine/log/Log.h"
#include "engine/render/ImageIO.h"
#include "platform/popups/Popups.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Names tried for one share before the folder is taken to be beyond use.
constexpr int kNamesTried = 1000;

ShareFailure FailureOf(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? ShareFailure::DiskFull : ShareFailure::NotWritable;
}

// A file made for this share alone: opening fails with EEXIST when the name is taken, so an
// earlier file is never written over.
class NewFile {
public:
    explicit NewFile(fs::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0) error_ = errno;
    }
    // Removes the file unless Keep succeeded, but only if this object created it: with a taken
    // name fd_ is -1 and the earlier file stays.
    ~NewFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_ && fd_ >= 0) ::unlink(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    int Error() const { return error_; }
    const fs::path& Path() const { return path_; }

    // A write may take only part of the data: if 4 of 10 bytes go, the next round starts 4 further
    // on with 6 left. An interrupted call is repeated, and a result of 0 counts as a full disk, so
    // the loop cannot spin.
    bool Write(const void* data, std::size_t size) {
        auto* at = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = ::write(fd_, at, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                return false;
            }
            at += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    // Closes the file and keeps it, unless closing shows it was not all written.
    bool Keep() {
        // Cleared before closing so that the destructor never closes the same descriptor again,
        // even when close reports an error.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            error_ = errno;
            ::unlink(path_.c_str());
            return false;
        }
        kept_ = true;
        return true;
    }

private:
    fs::path path_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// What the player is told when a share was not saved.
std::string FailureToast(ShareFailure failure, const fs::path& folder) {
    if (failure == ShareFailure::NoFolder) return "Could not share: no folder to save it in";
    if (failure == ShareFailure::DiskFull) return "Could not share: no room left in " + folder.string();
    return "Could not share: " + folder.string() + " cannot be written";
}

}  // namespace

DesktopShare::DesktopShare(engine::Engine& engine, DesktopShareConfig config)
    : NativeShare(engine), config_(std::move(config)) {}

// Stopped here because the base destructor runs only after this class's members are gone.
DesktopShare::~DesktopShare() { StopWorker(); }

// A finder counts as a folder without being run, so a share can still end in NoFolder.
bool DesktopShare::HasFolder() const { return !config_.directory.empty() || config_.findDirectory; }

void DesktopShare::BeginFrame() {
    Popups* popups = GetEngine().GetSystem<Popups>();
    // The detail of a record is the picture's file name on success and the reason on failure.
    // Without a pop-up service the toasts are skipped, and a clipboard failure is only logged: the
    // share still counts.
    for (Written& w : TakeWritten()) {
        if (w.failure != ShareFailure::None) {
            engine::Log().warn("share: {} failed: {} ({})", w.handle, FailureName(w.failure), w.detail);
            AnswerFailed(w.handle, w.failure);
            if (popups) popups->ShowToast(FailureToast(w.failure, w.folder));
            continue;
        }
        engine::Log().info("share: {} written to {}", w.handle, (w.folder / w.detail).string());
        AnswerShared(w.handle, w.detail);
        // The clipboard wants the main thread, which this is.
        if (auto* clipboard = GetEngine().GetSystem<engine::Clipboard>(); clipboard && !clipboard->SetText(w.message))
            engine::Log().warn("share: the message could not be put on the clipboard");
        if (popups) popups->ShowToast("Shared to " + w.folder.string());
    }
}

// Needs HasFolder() to be true. The finder runs once, at the first use, and an empty result is
// remembered too.
const fs::path& DesktopShare::Folder() {
    if (!config_.directory.empty()) return config_.directory;
    if (!looked_) {
        looked_ = true;
        found_ = config_.findDirectory();
        engine::Log().info("share: shares go to {}", found_.empty() ? "no folder (none found)" : found_.string());
    }
    return found_;
}

// Adds the folder and message here so that every return of WriteFiles, failed or not, carries
// them.
DesktopShare::Written DesktopShare::Write(const Job& job) {
    Written written = WriteFiles(job);
    written.folder = Folder();
    written.message = job.item.message;
    return written;
}

DesktopShare::Written DesktopShare::WriteFiles(const Job& job) {
    const fs::path& folder = Folder();
    if (folder.empty()) return {job.handle, ShareFailure::NoFolder, "no pictures folder was found"};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {job.handle, FailureOf(ec.value()), folder.string() + ": " + ec.message()};

    // Encoded before any file is opened, so a picture that cannot be encoded leaves nothing
    // behind.
    std::vector<std::uint8_t> png = engine::EncodePng(job.item.image);
    if (png.empty()) return {job.handle, ShareFailure::NoImage, "the picture could not be encoded"};
    std::string text = MessageText(job.item.caption, job.item.message);

    for (int tried = 0; tried < kNamesTried; ++tried) {
        // The count rises with every try and is not reset between shares, so no two tries pass the
        // same number.
        std::string stem = FileStem(job.utc, ++count_);
        NewFile picture(folder / (stem + ".png"));
        if (!picture.Open() && picture.Error() == EEXIST) continue;
        NewFile words(folder / (stem + ".txt"));
        // The picture just created is removed by its destructor here, and both files move on to
        // the next stem together.
        if (picture.Open() && !words.Open() && words.Error() == EEXIST) continue;
        // Any other error ends the share, with the picture's reported first.
        for (NewFile* f : {&picture, &words})
            if (!f->Open())
                return {job.handle, FailureOf(f->Error()), f->Path().string() + ": " + std::strerror(f->Error())};
        bool whole = picture.Write(png.data(), png.size()) && words.Write(text.data(), text.size());
        // Once kept, the picture is no longer removed by its destructor, so it is unlinked by hand
        // if the text then fails to close.
        if (whole && picture.Keep()) {
            if (words.Keep()) return {job.handle, ShareFailure::None, stem + ".png"};
            ::unlink(picture.Path().c_str());
        }
        // The picture's error is still 0 if it was written and closed well, which leaves the text
        // file as the one that failed.
        NewFile& failed = picture.Error() != 0 ? picture : words;
        return {job.handle, FailureOf(failed.Error()), failed.Path().string() + ": " + std::strerror(failed.Error())};
    }
    return {job.handle, ShareFailure::NotWritable, folder.string() + ": every name tried is taken"};
}

}  // namespace platform

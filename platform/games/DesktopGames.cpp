#include "platform/games/DesktopGames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "platform/core/OverlayText.h"

namespace platform {
namespace {

using engine::Color;
using engine::Vector2;
using Kind = engine::InputInterceptor::Kind;

constexpr Color kShade{0, 0, 0, 0.6f};
constexpr Color kCard{0.13f, 0.15f, 0.19f, 1};
constexpr Color kRow{0.19f, 0.21f, 0.26f, 1};
constexpr Color kOwnRow{0.16f, 0.36f, 0.30f, 1};
constexpr Color kUnlockedRow{0.17f, 0.30f, 0.24f, 1};
constexpr Color kInk{0.95f, 0.95f, 0.97f, 1};
constexpr Color kFaint{0.66f, 0.68f, 0.74f, 1};
constexpr Color kGreen{0.45f, 0.88f, 0.60f, 1};
constexpr Color kButton{0.26f, 0.52f, 0.96f, 1};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores(board TEXT PRIMARY KEY, best INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, steps INTEGER NOT NULL, percent REAL NOT NULL);";

// "1,234": scores and step counts read at a glance.
std::string Grouped(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

// The leaderboard and achievements screens: one window over the game, modal while up.
class DesktopGames::Window final : public Overlay {
public:
    explicit Window(DesktopGames& owner) : owner_(owner) {}

    Screen showing = Screen::None;

    struct Layout {
        Vector2 cardMin, cardMax;
        Button close;
        float u;  // 1 on a 540 x 960 window
    };
    static Layout LayOut(Vector2 screen) {
        Layout l;
        l.u = std::max(0.4f, std::min(screen.x / 540, screen.y / 960));
        float u = l.u, width = std::min(screen.x - 24 * u, 500 * u), height = std::min(screen.y - 24 * u, 900 * u);
        l.cardMin = {std::round((screen.x - width) * 0.5f), std::round((screen.y - height) * 0.5f)};
        l.cardMax = l.cardMin + Vector2{std::round(width), std::round(height)};
        float buttonW = 200 * u, buttonH = 56 * u, middle = (l.cardMin.x + l.cardMax.x) * 0.5f;
        l.close = {"Close", {middle - buttonW * 0.5f, l.cardMin.y + 20 * u}, {middle + buttonW * 0.5f, l.cardMin.y + 20 * u + buttonH}};
        return l;
    }

    bool Visible() const override { return showing != Screen::None; }
    std::vector<Button> Buttons(Vector2 screen) const override {
        if (!Visible()) return {};
        return {LayOut(screen).close};
    }
    bool TakeInput(Kind kind, Vector2 position, Vector2 screen) override {
        if (!Visible()) return false;
        if (kind == Kind::Back) {
            Close();
            return true;
        }
        if (kind != Kind::PointerDown && kind != Kind::PointerUp) return true;
        bool on = LayOut(screen).close.Contains(position);
        if (kind == Kind::PointerDown) {
            pressed_ = on;
        } else {
            if (pressed_ && on) Close();
            pressed_ = false;
        }
        return true;
    }
    void Draw(engine::Overlay2D& overlay, Vector2 screen) override {
        if (!Visible()) return;
        DrawCard(overlay, {0, 0}, screen, kShade);
        Layout l = LayOut(screen);
        float u = l.u;
        DrawCard(overlay, l.cardMin, l.cardMax, kCard, 16 * u);
        float middle = (l.cardMin.x + l.cardMax.x) * 0.5f;
        float top = l.cardMax.y - 44 * u;
        text_.Draw(overlay, showing == Screen::Leaderboard ? "Leaderboard" : "Achievements", TextStyleOf(32 * u, kInk, true),
                   {middle, top});
        top -= 40 * u;
        if (showing == Screen::Leaderboard)
            DrawLeaderboard(overlay, l, top);
        else
            DrawAchievements(overlay, l, top);
        DrawCard(overlay, l.close.min, l.close.max, pressed_ ? Color{0.2f, 0.42f, 0.8f, 1} : kButton, 10 * u);
        text_.Draw(overlay, l.close.name, TextStyleOf(24 * u, kInk, true), l.close.Centre());
    }

private:
    void Close() {
        showing = Screen::None;
        pressed_ = false;
    }

    void DrawLeaderboard(engine::Overlay2D& overlay, const Layout& l, float top) {
        float u = l.u, left = l.cardMin.x + 20 * u, right = l.cardMax.x - 20 * u;
        const DesktopGames& g = owner_;
        text_.Draw(overlay, "Best scores, all time", TextStyleOf(20 * u, kFaint), {(left + right) * 0.5f, top});
        struct Row {
            std::string name;
            std::int64_t score;
            bool own;
        };
        std::vector<Row> rows;
        for (auto& p : g.config_.otherPlayers) rows.push_back({p.name, p.best, false});
        std::int64_t best = g.board_.empty() ? 0 : g.Best(g.board_);
        bool ranked = g.signedIn_ && best > 0;
        if (ranked) rows.push_back({g.config_.playerName, best, true});
        // On a tie the player goes first, as the service ranks an earlier score first.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.score != b.score ? a.score > b.score : a.own > b.own;
        });
        float rowH = 62 * u, y = top - 40 * u;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            DrawCard(overlay, {left, y - rowH + 6 * u}, {right, y}, r.own ? kOwnRow : kRow, 10 * u);
            float mid = y - (rowH - 6 * u) * 0.5f;
            char rank[24];
            std::snprintf(rank, sizeof rank, "#%zu", i + 1);
            text_.Draw(overlay, rank, TextStyleOf(22 * u, kFaint, true), {left + 16 * u, mid}, {}, Edge::Left);
            text_.Draw(overlay, r.name, TextStyleOf(24 * u, kInk, r.own), {left + 76 * u, mid}, {}, Edge::Left);
            text_.Draw(overlay, Grouped(r.score), TextStyleOf(24 * u, r.own ? kGreen : kInk, true), {right - 16 * u, mid},
                       {}, Edge::Right);
            y -= rowH;
        }
        std::string note = !g.signedIn_ ? "Not signed in: your scores are not on the board"
                           : ranked     ? "Your best: " + Grouped(best)
                                        : "No score of yours yet";
        text_.Draw(overlay, note, TextStyleOf(20 * u, kFaint), {(left + right) * 0.5f, y - 24 * u});
    }

    void DrawAchievements(engine::Overlay2D& overlay, const Layout& l, float top) {
        float u = l.u, left = l.cardMin.x + 20 * u, right = l.cardMax.x - 20 * u;
        const DesktopGames& g = owner_;
        std::vector<GamesAchievementDefinition> shown = g.config_.achievements;
        if (shown.empty())
            for (auto& [id, p] : g.progress_) shown.push_back({id, id, 0});
        float bottom = l.close.max.y + 16 * u;
        float rowH = std::min(58 * u, (top - 10 * u - bottom) / static_cast<float>(std::max<std::size_t>(1, shown.size())));
        float y = top - 10 * u;
        for (auto& a : shown) {
            bool unlocked = g.Unlocked(a.id);
            DrawCard(overlay, {left, y - rowH + 4 * u}, {right, y}, unlocked ? kUnlockedRow : kRow, 8 * u);
            float upper = y - (rowH - 4 * u) * 0.32f, lower = y - (rowH - 4 * u) * 0.72f;
            text_.Draw(overlay, a.name, TextStyleOf(std::min(22 * u, rowH * 0.36f), kInk, true), {left + 14 * u, upper}, {},
                       Edge::Left);
            text_.Draw(overlay, unlocked ? "Unlocked" : "Locked",
                       TextStyleOf(std::min(17 * u, rowH * 0.3f), unlocked ? kGreen : kFaint), {left + 14 * u, lower}, {},
                       Edge::Left);
            std::string progress;
            if (a.totalSteps > 0)
                progress = Grouped(std::min<std::int64_t>(g.Steps(a.id), a.totalSteps)) + " / " + Grouped(a.totalSteps) + " steps";
            else
                progress = std::to_string(static_cast<int>(std::floor(g.AchievementPercent(a.id)))) + " %";
            text_.Draw(overlay, progress, TextStyleOf(std::min(20 * u, rowH * 0.34f), unlocked ? kGreen : kInk),
                       {right - 14 * u, (upper + lower) * 0.5f}, {}, Edge::Right);
            y -= rowH;
        }
    }

    DesktopGames& owner_;
    bool pressed_ = false;
    TextPictures text_;
};

DesktopGames::DesktopGames(engine::Engine& engine, DesktopGamesConfig config)
    : GamesService(engine), config_(std::move(config)), window_(std::make_unique<Window>(*this)) {
    OverlayLayer::Of(engine).Add(window_.get());
    OpenFile();
}

DesktopGames::~DesktopGames() {
    Close();
    OverlayLayer::Of(GetEngine()).Remove(window_.get());
}

engine::SqliteFileLayout DesktopGames::Layout() {
    engine::SqliteFileLayout layout;
    layout.schema = kSchema;
    layout.load = [this](engine::SqliteDatabase& db) { return Load(db); };
    layout.prepare = [this](engine::SqliteDatabase& db) { return Prepare(db); };
    layout.nowUtc = config_.nowUtc;
    layout.createLater = true;
    return layout;
}

void DesktopGames::OpenFile() {
    if (config_.file.empty()) return;
    engine::SqliteFileOpen opened = engine::SqliteFile::Open(config_.file, Layout());
    fileStatus_ = opened.status;
    if (opened.status == engine::SqliteOpenStatus::RecoveredFromCorruption) {
        engine::Log().warn("games: {} was damaged ({}); set aside as {}, starting afresh", config_.file.string(),
                           opened.error.detail, opened.movedAsideTo.string());
        best_.clear();
        progress_.clear();
        board_.clear();
    } else if (!opened.file) {
        engine::Log().warn("games: {} cannot be used ({}); the service keeps its state in memory", config_.file.string(),
                           opened.error.detail);
        return;
    }
    file_ = std::move(opened.file);
}

void DesktopGames::MakeFile() {
    if (!file_ || !file_->ToCreate()) return;
    if (engine::SqliteError e = file_->Create(Layout())) {
        engine::Log().warn("games: {} cannot be made ({}); the service keeps its state in memory", config_.file.string(),
                           e.detail);
        statements_ = {};
        file_.reset();
    }
}

engine::SqliteError DesktopGames::Load(engine::SqliteDatabase& db) {
    engine::SqliteStatement* scores = nullptr;
    engine::SqliteStatement* achievements = nullptr;
    if (auto e = db.Prepare("SELECT board, best FROM scores", scores, "cannot read the scores")) return e;
    if (auto e = db.Prepare("SELECT id, steps, percent FROM achievements", achievements, "cannot read the achievements"))
        return e;
    while (scores->Next()) {
        best_[std::string(scores->Text(0))] = scores->Int(1);
        if (board_.empty()) board_ = std::string(scores->Text(0));
    }
    while (achievements->Next())
        progress_[std::string(achievements->Text(0))] = {achievements->Int(1), achievements->Float(2)};
    if (scores->Failed() || achievements->Failed()) return db.LastError("cannot read the games service's state");
    return {};
}

engine::SqliteError DesktopGames::Prepare(engine::SqliteDatabase& db) {
    Statements& s = statements_;
    if (auto e = db.Prepare("BEGIN IMMEDIATE", s.begin, "begin", true)) return e;
    if (auto e = db.Prepare("COMMIT", s.commit, "commit", true)) return e;
    if (auto e = db.Prepare("ROLLBACK", s.rollback, "rollback", true)) return e;
    if (auto e = db.Prepare("INSERT INTO scores(board, best) VALUES(?1, ?2) "
                            "ON CONFLICT(board) DO UPDATE SET best = excluded.best",
                            s.saveBest, "save a best score", true))
        return e;
    return db.Prepare("INSERT INTO achievements(id, steps, percent) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(id) DO UPDATE SET steps = excluded.steps, percent = excluded.percent",
                      s.saveProgress, "save an achievement", true);
}

bool DesktopGames::Flush() {
    if (!HasPendingWrites()) return true;
    MakeFile();
    if (!file_) {
        // Memory only: nothing to write to.
        dirtyBoards_.clear();
        dirtyAchievements_.clear();
        pendingFor_ = 0;
        return true;
    }
    Statements& s = statements_;
    bool ok = s.begin->Run();
    for (auto i = dirtyBoards_.begin(); ok && i != dirtyBoards_.end(); ++i) {
        s.saveBest->BindText(1, *i);
        s.saveBest->Bind(2, best_[*i]);
        ok = s.saveBest->Run();
    }
    for (auto i = dirtyAchievements_.begin(); ok && i != dirtyAchievements_.end(); ++i) {
        const Progress& p = progress_[*i];
        s.saveProgress->BindText(1, *i);
        s.saveProgress->Bind(2, p.steps);
        s.saveProgress->Bind(3, p.percent);
        ok = s.saveProgress->Run();
    }
    ok = ok && s.commit->Run();
    if (!ok) {
        engine::Log().warn("games: cannot write {}: {}", config_.file.string(),
                           file_->Database().LastError("flush").detail);
        if (file_->Database().InTransaction()) s.rollback->Run();
        pendingFor_ = 0;  // tried again a flush delay later
        return false;
    }
    dirtyBoards_.clear();
    dirtyAchievements_.clear();
    pendingFor_ = 0;
    return true;
}

void DesktopGames::Close() {
    if (!file_) return;
    Flush();
    statements_ = {};
    file_.reset();
}

void DesktopGames::Changed() {
    if (!HasPendingWrites()) pendingFor_ = 0;
}

void DesktopGames::AfterUpdate() {
    float seconds = GetEngine().GetTime().UnscaledDeltaTime();
    // Answers whose latency has run out, in the order they were asked.
    for (Reply& r : replies_) r.secondsLeft -= seconds;
    auto due = std::stable_partition(replies_.begin(), replies_.end(), [](const Reply& r) { return r.secondsLeft <= 0; });
    std::vector<Reply> ready(std::make_move_iterator(replies_.begin()), std::make_move_iterator(due));
    replies_.erase(replies_.begin(), due);
    for (Reply& r : ready) {
        if (r.signsIn) signedIn_ = true;
        AnswerRequest(r.event, r.handle, r.failure, std::move(r.extra));
    }
    if (GetEngine().GetTime().FrameCount() == engine::Engine::kStoreFileFrame) MakeFile();
    if (HasPendingWrites()) {
        pendingFor_ += seconds;
        if (pendingFor_ >= config_.flushSeconds) Flush();
    }
}

void DesktopGames::Queue(const char* event, GamesHandle handle, GamesFailure failure, std::string extra, bool signsIn) {
    replies_.push_back({event, handle, failure, std::move(extra), config_.latency, signsIn});
}

GamesStartUp DesktopGames::StartUp(const GamesClientConfiguration&) { return {}; }

void DesktopGames::SignIn(GamesHandle handle, bool mayPrompt) {
    if (mayPrompt) engine::Log().info("games: signing in as {}", config_.playerName);
    if (config_.signInSucceeds)
        Queue(kSignedIn, handle, GamesFailure::None, {}, true);
    else
        Queue(kSignedIn, handle, mayPrompt ? GamesFailure::SignInCanceled : GamesFailure::SignInFailed);
}

void DesktopGames::LoadScoresOf(GamesHandle handle, const std::string& leaderboardId) {
    board_ = leaderboardId;
    GamesFailure f = !signedIn_ ? GamesFailure::NotSignedIn
                     : config_.leaderboardLoadFails ? GamesFailure::LeaderboardUnavailable
                                                    : GamesFailure::None;
    Queue(kScoresLoaded, handle, f);
}

void DesktopGames::LoadInfoOf(GamesHandle handle, const std::string& leaderboardId) {
    board_ = leaderboardId;
    GamesFailure f = !signedIn_ ? GamesFailure::NotSignedIn
                     : config_.leaderboardLoadFails ? GamesFailure::LeaderboardUnavailable
                                                    : GamesFailure::None;
    Queue(kLeaderboardInfo, handle, f, f == GamesFailure::None ? std::to_string(Best(leaderboardId)) : "");
}

void DesktopGames::LoadAchievementsOf(GamesHandle handle) {
    Queue(kAchievementsLoaded, handle, signedIn_ ? GamesFailure::None : GamesFailure::NotSignedIn);
}

void DesktopGames::SubmitScore(GamesHandle handle, const std::string& leaderboardId, std::int64_t score) {
    if (!signedIn_) return Queue(kScoreReported, handle, GamesFailure::NotSignedIn);
    board_ = leaderboardId;
    auto [entry, fresh] = best_.try_emplace(leaderboardId, score);
    if (fresh || score > entry->second) {
        entry->second = score;
        Changed();
        dirtyBoards_.insert(leaderboardId);
    }
    Queue(kScoreReported, handle, GamesFailure::None);
}

const GamesAchievementDefinition* DesktopGames::Definition(const std::string& id) const {
    for (auto& a : config_.achievements)
        if (a.id == id) return &a;
    return nullptr;
}

GamesFailure DesktopGames::CheckAchievement(const std::string& id) const {
    if (!signedIn_) return GamesFailure::NotSignedIn;
    if (!config_.achievements.empty() && !Definition(id)) return GamesFailure::UnknownIdentifier;
    return GamesFailure::None;
}

void DesktopGames::AddSteps(GamesHandle handle, const std::string& achievementId, int steps) {
    GamesFailure f = CheckAchievement(achievementId);
    if (f == GamesFailure::None && steps > 0) {
        const GamesAchievementDefinition* d = Definition(achievementId);
        Progress& p = progress_[achievementId];
        std::int64_t total = d && d->totalSteps > 0 ? d->totalSteps : 0;
        std::int64_t next = total > 0 ? std::min(total, p.steps + steps) : p.steps + steps;
        if (next != p.steps) {
            p.steps = next;
            if (total > 0) p.percent = static_cast<double>(next) * 100.0 / static_cast<double>(total);
            Changed();
            dirtyAchievements_.insert(achievementId);
        }
    }
    Queue(kAchievementIncremented, handle, f);
}

void DesktopGames::SetProgress(GamesHandle handle, const std::string& achievementId, double percent, bool banner) {
    GamesFailure f = CheckAchievement(achievementId);
    if (f == GamesFailure::None) {
        Progress& p = progress_[achievementId];
        double next = std::clamp(percent, p.percent, 100.0);  // progress never goes back
        if (next != p.percent) {
            if (banner && next >= 100 && p.percent < 100)
                engine::Log().info("games: achievement {} completed", achievementId);
            p.percent = next;
            if (const GamesAchievementDefinition* d = Definition(achievementId); d && d->totalSteps > 0)
                p.steps = static_cast<std::int64_t>(std::floor(next * d->totalSteps / 100.0));
            Changed();
            dirtyAchievements_.insert(achievementId);
        }
    }
    Queue(kProgressReported, handle, f);
}

void DesktopGames::OpenLeaderboardScreen() { window_->showing = Screen::Leaderboard; }
void DesktopGames::OpenAchievementsScreen() { window_->showing = Screen::Achievements; }

DesktopGames::Screen DesktopGames::Showing() const { return window_->showing; }

double DesktopGames::AchievementPercent(const std::string& achievementId) const {
    auto found = progress_.find(achievementId);
    return found == progress_.end() ? 0 : found->second.percent;
}

std::int64_t DesktopGames::Best(const std::string& leaderboardId) const {
    auto found = best_.find(leaderboardId);
    return found == best_.end() ? 0 : found->second;
}

std::int64_t DesktopGames::Steps(const std::string& achievementId) const {
    auto found = progress_.find(achievementId);
    return found == progress_.end() ? 0 : found->second.steps;
}

bool DesktopGames::Unlocked(const std::string& achievementId) const {
    auto found = progress_.find(achievementId);
    if (found == progress_.end()) return false;
    const GamesAchievementDefinition* d = Definition(achievementId);
    return found->second.percent >= 100 || (d && d->totalSteps > 0 && found->second.steps >= d->totalSteps);
}

}  // namespace platform

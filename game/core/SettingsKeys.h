// Every key the game keeps in the settings store. The owners' properties read and write them
// through DataManager, each with its own default; nothing else should spell a key out.
#pragma once

#include <string>
#include <string_view>

namespace flonkit::keys {

inline constexpr std::string_view kGameStartCount = "GameStartCount";          // int, launches
inline constexpr std::string_view kIsTutorial = "IsTutorial";                  // bool
inline constexpr std::string_view kIsGraphicsHD = "IsGraphicsHD";              // bool
inline constexpr std::string_view kGemCount = "GemCount";                      // int, gem balance
inline constexpr std::string_view kPlayerCostume = "playerCostume";            // int, a CostumeType
inline constexpr std::string_view kCharCostumeStatus = "charCostumeStatus";    // prefix, see below
inline constexpr std::string_view kHighScore = "highScore";                    // int
inline constexpr std::string_view kGamesPlayedCount = "gamesPlayedCount";      // int, finished runs
inline constexpr std::string_view kIsMute = "isMute";                          // bool
inline constexpr std::string_view kNextRatePopupTarget = "NextRatePopupTarget";  // int, a launch count
inline constexpr std::string_view kIsNotificationPermissionRequested = "IsNotificationPermissionRequested";  // bool
inline constexpr std::string_view kGivenGiftCount = "givenGiftCount";          // int
inline constexpr std::string_view kLastGivenGiftDate = "lastGivenGiftDate";    // date (UTC), saved at once
inline constexpr std::string_view kGiftCanvasOpened = "giftCanvasOpened";      // bool
inline constexpr std::string_view kPendingGiftIndex = "pendingGiftIndex";      // int, a drawn gift not yet paid; -1 none
inline constexpr std::string_view kLastServerRefresh = "LastServerRefresh";    // date (UTC)
inline constexpr std::string_view kTellwickGamesServerData = "TellwickGamesServerData";  // text, catalogue cache

// Whether a costume is owned: the prefix immediately followed by the costume's number, for
// costume 2 "charCostumeStatus2". Costume 1 is owned without a key.
inline std::string CharCostumeStatusKey(int costume) {
    return std::string(kCharCostumeStatus) + std::to_string(costume);
}

}  // namespace flonkit::keys

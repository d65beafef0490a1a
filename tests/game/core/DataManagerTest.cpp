/*
 * Exercises DataManager through a fixture that keeps both the manager and the in-memory store
 * beneath it within reach. Most tests write through one side and read through the other, which
 * pins the stored text forms as well as the typed values. A read that finds no usable value gives
 * back the caller's fallback, so the fallbacks are picked to differ from whatever a wrong read
 * would return. The last argument of a setter decides whether the store is flushed at once, and
 * the store's pending flag and flush count make that visible.
 */
#include "game/core/DataManager.h"

#include <gtest/gtest.h>

#include "game/core/SettingsKeys.h"

namespace {

using engine::MakeDate;
using flonkit::DataManager;
namespace keys = flonkit::keys;

class DataManagerTest : public ::testing::Test {
protected:
    // Must stay above the manager: members are built in declaration order and destroyed in
    // reverse, so the pointer handed to the manager is valid for its whole life. Each test gets a
    // new fixture and so begins with an empty store.
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::InMemory();
    DataManager data{store.get()};
};

TEST_F(DataManagerTest, GamesPlayedCountStartsAtItsDefaultThenHoldsWhatIsSet) {
    EXPECT_EQ(data.GetInt(keys::kGamesPlayedCount, -1), -1);
    // Zero is stored because it is easily mistaken for "no value"; the fallback of -1 tells the
    // two apart.
    data.SetInt(keys::kGamesPlayedCount, 0, false);
    EXPECT_EQ(data.GetInt(keys::kGamesPlayedCount, -1), 0);
    EXPECT_TRUE(data.HasKey(keys::kGamesPlayedCount));
}

TEST_F(DataManagerTest, BooleansAreStoredAsWords) {
    data.SetBool(keys::kIsMute, true, false);
    data.SetBool(keys::kIsTutorial, false, false);
    EXPECT_EQ(store->GetText(keys::kIsMute), "True");
    EXPECT_EQ(store->GetText(keys::kIsTutorial), "False");
    // Each fallback is the opposite of the stored value, so a read that failed to parse the word
    // would show.
    EXPECT_TRUE(data.GetBool(keys::kIsMute, false));
    EXPECT_FALSE(data.GetBool(keys::kIsTutorial, true));
}

TEST_F(DataManagerTest, BooleanWordsAreReadInAnyCaseAndAnythingElseIsTheDefault) {
    struct Case {
        const char* text;
        std::optional<bool> word;  // nothing: the text is not a boolean word
    };
    // Only the first element names Case, and the list's type is deduced from it. Blanks around a
    // word are ignored, but blanks or extra characters inside it spoil it.
    for (auto [text, word] : {
             Case{"True", true},
             {"False", false},
             {"true", true},
             {"FALSE", false},
             {"tRuE", true},
             {"  True\t", true},
             {"\n false \r\n", false},
             {"1", std::nullopt},
             {"0", std::nullopt},
             {"yes", std::nullopt},
             {"", std::nullopt},
             {"   ", std::nullopt},
             {"Tru e", std::nullopt},
             {"True1", std::nullopt},
             {"TrueFalse", std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        store->SetText("flag", text);
        // Reading with both fallbacks separates a parsed word from a default: "FALSE" gives false
        // twice, while "1" gives false and then true.
        EXPECT_EQ(data.GetBool("flag", false), word.value_or(false));
        EXPECT_EQ(data.GetBool("flag", true), word.value_or(true));
    }
}

TEST_F(DataManagerTest, DatesComeBackToTheSecond) {
    // The fraction is dropped toward the earlier second. 20:17:40.500 in 1969 must return as
    // 20:17:40, although a time counted negatively from 1970 would become 20:17:41 if cut toward
    // zero.
    for (engine::DateTime date : {MakeDate(2024, 3, 5, 14, 22, 33, 987), engine::kMinDate,
                                  MakeDate(1969, 7, 20, 20, 17, 40, 500)}) {
        data.SetDate(keys::kLastGivenGiftDate, date, false);
        EXPECT_EQ(data.GetDate(keys::kLastGivenGiftDate, MakeDate(2000, 1, 1)),
                  std::chrono::floor<std::chrono::seconds>(date));
    }
    data.SetDate(keys::kLastServerRefresh, MakeDate(2024, 3, 5, 14, 22, 33, 987), false);
    // The stored form is month/day/year with a 24-hour clock and no fraction, so the 987 ms never
    // reach the store.
    EXPECT_EQ(store->GetText(keys::kLastServerRefresh), "03/05/2024 14:22:33");
}

TEST_F(DataManagerTest, AnUnreadableDateIsTheDefaultAndStaysStored) {
    const engine::DateTime fallback = MakeDate(2001, 2, 3, 4, 5, 6);
    // The second text has the right layout but names a day that does not exist, and the third is a
    // valid date in a layout other than the stored one.
    for (const char* text : {"not a date", "02/30/2024 10:00:00", "2024-03-05T14:22:33Z", ""}) {
        SCOPED_TRACE(text);
        store->SetText(keys::kLastGivenGiftDate, text);
        EXPECT_EQ(data.GetDate(keys::kLastGivenGiftDate, fallback), fallback);
        EXPECT_EQ(store->GetText(keys::kLastGivenGiftDate), text);
    }
}

TEST_F(DataManagerTest, AValueOfAnotherKindReadsAsTheDefault) {
    store->SetInt("int", 1);
    store->SetFloat("float", 2.5f);
    store->SetText("text", "5");
    const engine::DateTime fallback = MakeDate(2001, 2, 3);

    // Kinds are not converted into each other: 2.5 is not cut to 2, and the text "5" is not parsed
    // as a number.
    EXPECT_EQ(data.GetInt("float", -7), -7);
    EXPECT_EQ(data.GetInt("text", -7), -7);
    EXPECT_EQ(data.GetFloat("int", -7.5f), -7.5f);
    EXPECT_EQ(data.GetFloat("text", -7.5f), -7.5f);
    EXPECT_EQ(data.GetString("int", "fallback"), "fallback");
    // The integer 1 does not count as true; the result follows the fallback both times.
    EXPECT_TRUE(data.GetBool("int", true));
    EXPECT_FALSE(data.GetBool("int", false));
    EXPECT_EQ(data.GetDate("int", fallback), fallback);
    EXPECT_EQ(data.GetFloat("float", 0), 2.5f);
    EXPECT_EQ(data.GetString("text", ""), "5");
}

TEST_F(DataManagerTest, AnEmptyKeyIsNeverReadOrWritten) {
    // Even if something else put values under the empty key, the manager does not see them.
    store->SetInt("", 5);
    EXPECT_EQ(data.GetInt("", 1), 1);
    EXPECT_FALSE(data.HasKey(""));
    store->SetFloat("", 5);
    EXPECT_EQ(data.GetFloat("", 1), 1);
    store->SetText("", "True");
    EXPECT_EQ(data.GetString("", "d"), "d");
    // The store holds "True" here, so a false result can only come from the fallback.
    EXPECT_FALSE(data.GetBool("", false));
    store->SetText("", "03/05/2024 14:22:33");
    EXPECT_EQ(data.GetDate("", engine::kMinDate), engine::kMinDate);

    store->SetInt(keys::kGemCount, 10);  // pending: a flush would clear it
    // Every setter asks for an instant flush, so a single one that got past the empty-key check
    // would clear the pending mark left by the gem count.
    data.SetInt("", 1, true);
    data.SetFloat("", 1, true);
    data.SetString("", "x", true);
    data.SetBool("", false, true);
    data.SetDate("", MakeDate(2024, 1, 1), true);
    EXPECT_TRUE(store->HasPending()) << "an empty-key write flushed the store";
    EXPECT_EQ(store->GetText(""), "03/05/2024 14:22:33");
    // The direct writes under the empty key replaced one another, leaving one entry there plus the
    // gem count.
    EXPECT_EQ(store->Size(), 2u);
}

TEST_F(DataManagerTest, InstantlyAndSaveFlushTheStore) {
    data.SetInt(keys::kGemCount, 100, false);
    EXPECT_TRUE(store->HasPending());
    data.Save();
    EXPECT_FALSE(store->HasPending());

    data.SetDate(keys::kLastGivenGiftDate, MakeDate(2024, 3, 5), true);
    EXPECT_FALSE(store->HasPending());
    // One flush comes from Save and one from the instant date write; the first SetInt added none.
    EXPECT_EQ(store->Stats().flushes, 2u);
}

TEST_F(DataManagerTest, DeletesRemoveOnlyWhatIsThere) {
    data.SetInt(keys::kHighScore, 30, false);
    data.SetInt(keys::kGemCount, 5, false);
    // Clears the pending mark, so that a delete which wrongly touched the store would set it
    // again.
    data.Save();

    data.DeleteKey(keys::kGivenGiftCount);  // no value: nothing happens
    EXPECT_FALSE(store->HasPending());
    EXPECT_EQ(store->Size(), 2u);

    data.DeleteKey(keys::kHighScore);
    EXPECT_FALSE(data.HasKey(keys::kHighScore));
    EXPECT_EQ(data.GetInt(keys::kHighScore, 0), 0);
    EXPECT_EQ(data.GetInt(keys::kGemCount, 0), 5);

    data.DeleteAll();
    EXPECT_FALSE(data.HasKey(keys::kGemCount));
    EXPECT_EQ(store->Size(), 0u);
}

TEST_F(DataManagerTest, ReadsWhatTheStoreHoldsNow) {
    data.SetString(keys::kTellwickGamesServerData, "v1", false);
    EXPECT_EQ(data.GetString(keys::kTellwickGamesServerData, ""), "v1");
    // Guards against caching: a manager that kept its own copy would still answer "v1".
    store->SetText(keys::kTellwickGamesServerData, "v2");  // changed behind the manager's back
    EXPECT_EQ(data.GetString(keys::kTellwickGamesServerData, ""), "v2");
}

TEST(SettingsKeys, CostumeKeysAppendTheNumberWithoutASeparator) {
    EXPECT_EQ(keys::CharCostumeStatusKey(2), "charCostumeStatus2");
    // A number of two digits is appended whole.
    EXPECT_EQ(keys::CharCostumeStatusKey(21), "charCostumeStatus21");
}

}  // namespace

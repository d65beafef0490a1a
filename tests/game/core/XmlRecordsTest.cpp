/*
 * Pins the XML form of a list of game records and how it is read back. Records go through
 * SerializeObject and DeSerializeObject in turn, while hand-written documents cover other layouts
 * and damage. Two distinctions run through the tests: a text that is absent differs from one that
 * is empty, and a failed read is reported as an error value with an empty list rather than thrown.
 */
#include "game/core/XmlRecords.h"

#include <gtest/gtest.h>

namespace flonkit {
namespace {

using Records = std::vector<TellwickGameData>;

// The error check is an EXPECT because the fatal ASSERT macros cannot be used in a function that
// returns a value.
Records RoundTrip(const Records& records) {
    XmlRead<Records> back = DeSerializeObject<Records>(SerializeObject(records));
    EXPECT_EQ(back.error, XmlError::None);
    return back.value;
}

TEST(XmlRecords, WritesTheListDocumentIndentedWithNullTextsLeftOut) {
    // ImageUrl is set to an empty text and must appear as an empty element. MarketUrl is left
    // unset and must not appear at all.
    TellwickGameData record{.Index = 3, .ID = "com.a.b", .Name = "Tom & <Jerry>", .ImageUrl = ""};
    EXPECT_EQ(SerializeObject({record}),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<ArrayOfTellwickGameData xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              "  <TellwickGameData>\n"
              "    <Index>3</Index>\n"
              "    <ID>com.a.b</ID>\n"
              "    <Name>Tom &amp; &lt;Jerry&gt;</Name>\n"
              "    <ImageUrl />\n"
              "  </TellwickGameData>\n"
              "</ArrayOfTellwickGameData>");
}

TEST(XmlRecords, EmptyListAndNullNameComeBackAsTheyWere) {
    EXPECT_TRUE(RoundTrip({}).empty());
    Records nameless = {{.Index = 1, .ID = "x", .MarketUrl = "https://m"}};
    // An absent Name must not return as an empty text, which would make the records unequal.
    EXPECT_EQ(RoundTrip(nameless), nameless);
    EXPECT_FALSE(RoundTrip(nameless)[0].Name.has_value());
}

TEST(XmlRecords, TextsComeBackAsTheWriterKeptThem) {
    struct Case {
        const char* what;
        // A std::string, since one case holds a zero byte that would end a C string early.
        std::string text;
        std::string back;
    };
    // Text that XML can carry returns unchanged, carriage returns included. Anything else becomes
    // U+FFFD, written here as EF BF BD. Invalid UTF-8 is replaced byte by byte, so the encoded
    // surrogate ED A0 80 gives three marks and the overlong C0 AF two, whereas EF BF BE is one
    // well-formed character and gives one. The control-character literal is split because a hex
    // escape would otherwise swallow the letter after it.
    const Case cases[] = {
        {"empty, not null", "", ""},
        {"only blanks", "   ", "   "},
        {"leading and trailing blanks", "  Flip  ", "  Flip  "},
        {"carriage returns and line ends", "a\r\nb\rc\n", "a\r\nb\rc\n"},
        {"tabs", "\ta\t", "\ta\t"},
        {"markup characters", "<b>&amp;</b> \"q\" 'a'", "<b>&amp;</b> \"q\" 'a'"},
        {"beyond the basic plane", "\xF0\x9F\x8E\xAE games", "\xF0\x9F\x8E\xAE games"},
        {"control characters", std::string("a\x01" "b\x1F" "c") + '\0' + "d", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d"},
        {"an encoded lone surrogate", "a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"bytes that are not UTF-8", "\xFF\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"the two non-characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text goes through two fields, so neither can be handled differently from the
        // other.
        Records back = RoundTrip({{.Name = c.text, .MarketUrl = c.text}});
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].Name, c.back);
        EXPECT_EQ(back[0].MarketUrl, c.back);
        // Cleaning the text alone must give the same result as a full write and read.
        EXPECT_EQ(XmlSafeText(c.text), c.back);
    }
}

TEST(XmlRecords, ReadsOtherWritersLayoutAndSkipsWhatItDoesNotKnow) {
    Records back = DeSerializeObject<Records>(
                       "<?xml version=\"1.0\" encoding=\"utf-16\"?><ArrayOfTellwickGameData>"
                       "<Other>x</Other><TellwickGameData><Extra>1</Extra><Name>N</Name>"
                       "<Index> 7</Index></TellwickGameData>\r\n<TellwickGameData/></ArrayOfTellwickGameData>")
                       .value;
    // One bad number discards the whole list, including the second record, which is fine by
    // itself.
    ASSERT_EQ(back.size(), 0u) << "an index with a blank is not a number";

    back = DeSerializeObject<Records>(
               "<ArrayOfTellwickGameData>\r\n <Other>x</Other><TellwickGameData><Extra>1</Extra><Name>N</Name>"
               "<Index>-7</Index></TellwickGameData>\r\n<TellwickGameData/></ArrayOfTellwickGameData>")
               .value;
    ASSERT_EQ(back.size(), 2u);
    // Name stands before Index here, so fields are matched by name and not by position.
    EXPECT_EQ(back[0], (TellwickGameData{.Index = -7, .Name = "N"}));
    // An element without content still counts as a record, with every field at its default.
    EXPECT_EQ(back[1], TellwickGameData{});
}

TEST(XmlRecords, DamagedTextsAreErrorValues) {
    struct Case {
        const char* text;
        XmlError error;
    };
    // The two unclosed or plain texts fail as XML, while the wrong root is well formed and fails
    // only on its name. The last index is all digits but too large for the field.
    for (const Case& c : {Case{"", XmlError::NotXml},
                          {"<ArrayOfTellwickGameData><TellwickGameData>", XmlError::NotXml},
                          {"not xml at all", XmlError::NotXml},
                          {"<ArrayOfOther />", XmlError::WrongRoot},
                          {"<ArrayOfTellwickGameData><TellwickGameData><Index>x</Index></TellwickGameData>"
                           "</ArrayOfTellwickGameData>",
                           XmlError::BadNumber},
                          {"<ArrayOfTellwickGameData><TellwickGameData><Index>99999999999</Index>"
                           "</TellwickGameData></ArrayOfTellwickGameData>",
                           XmlError::BadNumber}}) {
        SCOPED_TRACE(c.text);
        XmlRead<Records> read = DeSerializeObject<Records>(c.text);
        EXPECT_EQ(read.error, c.error);
        // A caller that ignores the error sees no records, never a partly filled list.
        EXPECT_TRUE(read.value.empty());
    }
}

}  // namespace
}  // namespace flonkit
